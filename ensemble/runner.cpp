/*
 * Runs planned scenarios, either on this machine with a pool of threads or by handing them to
 * Slurm as a job array. Both ways take a list of indices into the plan, as unfinished_scenarios
 * returns them. run_local runs the scenarios itself and reports each one as it ends. run_slurm
 * writes a script that calls floodens' task command for one index, clears the old states and
 * submits the script with run_command.
 */
#include "ensemble/runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "ensemble/file_write.h"
#include "ensemble/scenario_state.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

extern char** environ;

namespace floodens {
namespace {

namespace fs = std::filesystem;

// A path as one word of a POSIX shell script: single-quoted, inner quotes closed and escaped.
std::string shell_word(const std::string& text) {
  std::string word = "'";
  for (char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace

// Keeps plan order, so the indices ascend; slurm_array_ranges needs that to join neighbours.
std::vector<std::size_t> unfinished_scenarios(const Plan& plan) {
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!read_scenario_state(plan.scenario_dir(i)).finished) indices.push_back(i);
  }
  return indices;
}

// `parallel` must be 1 or more when it gets here: 0 would start no worker and return with nothing
// run.
RunOutcome run_local(const Plan& plan, const std::vector<std::size_t>& indices, int parallel,
                     const Simulator& simulator) {
  ChildGroups children;
  const StopSignals signals(children);
  RunOutcome outcome;
  std::atomic<std::size_t> next{0};
  std::mutex console;
  auto worker = [&]() {
    // next++ hands each position to a single worker. With 5 scenarios and 2 workers, whoever is
    // free first takes the next one; a worker ends when it draws 5 or more.
    for (std::size_t k = next++; k < indices.size(); k = next++) {
      // Once a stop is under way no further scenario is started. The one drawn here is not listed
      // in not_run.
      if (children.stopping()) return;
      const std::size_t index = indices[k];
      const fs::path dir = plan.scenario_dir(index);
      std::string line;
      std::string not_run;
      // A scenario that cannot even be started, or whose run cannot be recorded, is reported
      // and left unfinished; the others go on, and the next run tries it again.
      try {
        // Exceptions are caught below because one that leaves a thread's function ends the whole
        // process.
        run_scenario(dir, simulator, &children);
        line = describe_state(plan.name(index), read_scenario_state(dir));
      } catch (const ScenarioBusy& busy) {
        not_run = std::string("not started: ") + busy.what();
      } catch (const fs::filesystem_error& error) {
        not_run = "not run: " + describe_filesystem_error(error);
      } catch (const std::exception& error) {
        not_run = std::string("not run: ") + error.what();
      }
      // Guards outcome.not_run as well as the console; the run itself goes on without the lock.
      const std::lock_guard<std::mutex> lock(console);
      if (!not_run.empty()) {
        outcome.not_run[index] = not_run;
        line = plan.name(index) + ": " + not_run;
      }
      std::fprintf(stderr, "floodens: %s\n", line.c_str());
    }
  };
  std::vector<std::thread> workers;
  // No more threads than scenarios: 8 allowed and 3 to run gives 3.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(parallel), indices.size());
  for (std::size_t w = 0; w < count; ++w) workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();
  outcome.stop_signal = children.stop_signal();
  return outcome;
}

// Example: 0, 1, 2, 5, 7, 8 with throttle 4 becomes "0-2,5,7-8%4".
std::string slurm_array_ranges(const std::vector<std::size_t>& indices, int throttle) {
  std::string ranges;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    // Runs of consecutive indices as "a-b", the rest one by one.
    std::size_t last = k;
    while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1) ++last;
    if (!ranges.empty()) ranges += ",";
    ranges += std::to_string(indices[k]);
    if (last > k) ranges.append(1, '-').append(std::to_string(indices[last]));
    k = last;
  }
  if (throttle > 0) ranges.append(1, '%').append(std::to_string(throttle));
  return ranges;
}

std::string slurm_job_script(const TaskCommand& task, const fs::path& log_dir,
                             int signal_before_s) {
  std::string script;
  script += "#!/bin/sh\n";
  script += "# One task of the ensemble per array index: the index is the scenario's place in\n";
  script += "# plan.csv. The task runs the simulator in the scenario's run folder with one\n";
  script += "# thread and records its exit status there. Told to stop before its time limit,\n";
  script += "# the simulator writes a checkpoint and the task queues itself again, so that a\n";
  script += "# long scenario runs in pieces.\n";
  script += "#SBATCH --job-name=floodens\n";
  script += "#SBATCH --ntasks=1\n";
  script += "#SBATCH --cpus-per-task=1\n";
  // sbatch puts the array's job id for %A and the task index for %a. Append mode keeps the output
  // of earlier pieces when a task is queued again.
  script += "#SBATCH --output=" + (log_dir / "task-%A_%a.log").string() + "\n";
  script += "#SBATCH --open-mode=append\n";
  script += "#SBATCH --requeue\n";
  script += "#SBATCH --signal=B:TERM@" + std::to_string(signal_before_s) + "\n";
  // "B:" above sends the signal to the batch shell alone. exec makes floodens take over the
  // shell's process, so floodens receives it. The index stays in double quotes for the shell to
  // expand; the words from shell_word are taken literally.
  script += "exec " + shell_word(task.floodens.string()) + " task " +
            shell_word(task.ensemble_file.string()) + " --out " + shell_word(task.out.string()) +
            " --sheetflow " + shell_word(task.sheetflow.string()) + " --checkpoint-every " +
            shell_word(task.checkpoint_every) + " --index \"$SLURM_ARRAY_TASK_ID\"\n";
  return script;
}

// Runs a program found through PATH, appends its standard output to `output` and returns its exit
// status, or 128 + N when signal N ended it (143 for signal 15).
int run_command(const std::vector<std::string>& argv, std::string& output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw recordio::FatalError(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these actions out in order: standard output becomes the pipe's write end,
  // then both original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawn_error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, read would never report the end of the output.
  close(pipe_fds[1]);
  if (spawn_error != 0) {
    close(pipe_fds[0]);
    throw recordio::FatalError("cannot start \"" + argv[0] + "\": " + std::strerror(spawn_error));
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(pipe_fds[0]);
  int wait_status = 0;
  // Waiting comes after reading to the end; the other way round, a child with more output than the
  // pipe holds would block for good.
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) throw recordio::FatalError("lost \"" + argv[0] + "\"");
  }
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

std::string run_slurm(const Plan& plan, const std::vector<std::size_t>& indices,
                      const SlurmOptions& options, const TaskCommand& task) {
  const fs::path slurm_dir = plan.out / "slurm";
  fs::create_directories(slurm_dir);
  const fs::path script_path = slurm_dir / "job.sh";
  write_file_checked(script_path, slurm_job_script(task, slurm_dir, options.signal_before_s));
  // The tasks record their own exit status: clear the old ones now, so that a task that
  // never starts (cancelled, time limit) is not mistaken for an earlier success.
  for (std::size_t index : indices) clear_scenario_state(plan.scenario_dir(index));

  std::vector<std::string> argv = {"sbatch", "--parsable",
                                   "--array=" + slurm_array_ranges(indices, options.throttle),
                                   "--chdir=" + plan.out.string()};
  if (!options.partition.empty()) argv.push_back("--partition=" + options.partition);
  if (!options.time_limit.empty()) argv.push_back("--time=" + options.time_limit);
  // With --wait, sbatch returns only once the array has ended, so run_command blocks that long.
  if (options.wait) argv.push_back("--wait");
  argv.push_back(script_path.string());
  std::string output;
  const int status = run_command(argv, output);
  // --parsable prints the job id, with ";" and a cluster name behind it where there is one:
  // "1234;c1" gives "1234".
  const std::string job_id = trim(output.substr(0, output.find_first_of(";\n")));
  // With --wait, sbatch ends non-zero when a task failed; the tasks' own records say which.
  if (job_id.empty()) {
    throw recordio::FatalError("sbatch ended with exit status " + std::to_string(status) +
                               " without a job id");
  }
  return job_id;
}

}  // namespace floodens
