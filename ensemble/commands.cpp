/*
 * Carries out the floodens commands. Each loads the ensemble file, and apart from planning each
 * then reads the stored plan from the output folder and addresses scenarios by their index in it.
 * A run hands the unfinished scenarios either to local simulators or to a Slurm job array, where
 * one task handles one index. How a scenario ended is read back from its folder afterwards, so
 * reports and exit statuses rest on what the runs left there: 0 when all is finished, 1 when
 * something is left, and 128 plus the signal number after a stopped local run.
 */
#include "ensemble/commands.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ensemble/ensemble_file.h"
#include "ensemble/folder_lock.h"
#include "ensemble/plan.h"
#include "ensemble/scenario_state.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

// An output folder given in the options replaces the one in the ensemble file. It is made
// absolute, so that the paths built on it no longer depend on the working directory.
EnsembleFile load(const CommonOptions& common) {
  EnsembleFile ensemble = read_ensemble_file(common.ensemble_file);
  if (!common.out.empty()) ensemble.out = fs::absolute(common.out).lexically_normal();
  return ensemble;
}

// Asks Linux for the running program's path, since argv[0] may be a bare name. The result serves
// both to look for a simulator nearby and to give Slurm tasks the program to start.
fs::path own_executable() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw recordio::FatalError("cannot find the floodens executable: " + error.message());
  return self;
}

// The test for a regular file is needed because access with X_OK also succeeds on a folder that
// may be searched.
bool is_executable(const fs::path& path) {
  return fs::is_regular_file(path) && access(path.c_str(), X_OK) == 0;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Reports every scenario that has not finished, then the totals; 1 when any is left.
int report_states(const Plan& plan, const RunOutcome& outcome = {}) {
  std::size_t finished = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const ScenarioState state = read_scenario_state(plan.scenario_dir(i));
    if (state.finished) {
      ++finished;
      continue;
    }
    // The reason this run gave for not starting a scenario is shown in place of the state in its
    // folder. With the default empty outcome every unfinished scenario is described from its
    // state.
    const auto reason = outcome.not_run.find(i);
    if (reason != outcome.not_run.end()) {
      std::fprintf(stderr, "floodens: %s: %s\n", plan.name(i).c_str(), reason->second.c_str());
      continue;
    }
    std::fprintf(stderr, "floodens: %s\n", describe_state(plan.name(i), state).c_str());
  }
  std::fprintf(stderr, "floodens: %zu of %zu scenarios finished\n", finished, plan.size());
  return finished == plan.size() ? 0 : 1;
}

// The simulator, with the maxima and the checkpoints when its help lists their options.
Simulator simulator_for(const CommonOptions& common, const std::string& checkpoint_every) {
  Simulator simulator;
  simulator.program = find_sheetflow(common.sheetflow);
  std::string help;
  try {
    // This is the overload that runs a program and collects its output, not the command below. The
    // exit status of the help call is not looked at; only a FatalError ends the probing, and the
    // simulator is then used without the optional features.
    run_command({simulator.program.string(), "--help"}, help);
  } catch (const recordio::FatalError&) {
    return simulator;
  }
  simulator.maxima = help.find("--maxima") != std::string::npos;
  // Both options are required, because a checkpoint is of use only to a simulator that can restart
  // from it. An interval that is empty or "0" leaves checkpoint_every unset, which the rest of
  // this code takes as off.
  const bool checkpoints = help.find("--checkpoint-every") != std::string::npos &&
                           help.find("--restart") != std::string::npos;
  if (checkpoints && !checkpoint_every.empty() && checkpoint_every != "0")
    simulator.checkpoint_every = checkpoint_every;
  return simulator;
}

// Asks Slurm to queue this task again, to go on from its checkpoint in a later allocation.
// The task is named as array job and index: the plain job id of a task may be the array's.
bool requeue_slurm_task() {
  const char* array = std::getenv("SLURM_ARRAY_JOB_ID");
  const char* index = std::getenv("SLURM_ARRAY_TASK_ID");
  const char* job = std::getenv("SLURM_JOB_ID");
  std::string id;
  // Array job 120 with index 7 gives "120_7". A variable that is set but empty counts as absent,
  // and outside a Slurm job there is nothing to queue again.
  if (array != nullptr && *array != '\0' && index != nullptr && *index != '\0') {
    id = std::string(array) + "_" + index;
  } else if (job != nullptr && *job != '\0') {
    id = job;
  } else {
    return false;
  }
  std::string output;
  try {
    // A refusal by scontrol and a failure to start it both give false, but only the second prints
    // a message here.
    if (run_command({"scontrol", "requeue", id}, output) != 0) return false;
  } catch (const recordio::FatalError& error) {
    std::fprintf(stderr, "floodens: %s\n", error.what());
    return false;
  }
  return true;
}

}  // namespace

// Looks in three places in turn: the given path, the surroundings of the floodens executable, then
// PATH. A given path that cannot be run is an error and does not fall back on the others, so a
// different simulator is never used unnoticed.
fs::path find_sheetflow(const fs::path& given) {
  if (!given.empty()) {
    const fs::path path = fs::absolute(given);
    if (!is_executable(path))
      throw recordio::FatalError("simulator " + quoted_path(given) + " is not an executable file");
    return path;
  }
  const fs::path folder = own_executable().parent_path();
  // The neighbouring folder comes before floodens' own. canonical also removes the ".." from the
  // path that is returned.
  for (const fs::path& candidate : {folder / "../sheetflow/sheetflow", folder / "sheetflow"}) {
    if (is_executable(candidate)) return fs::canonical(candidate);
  }
  if (const char* search = std::getenv("PATH")) {
    std::string_view paths = search;
    while (!paths.empty()) {
      const std::size_t colon = paths.find(':');
      const fs::path candidate = fs::path(std::string(paths.substr(0, colon))) / "sheetflow";
      // An empty PATH entry, as between the colons of "/usr/bin::/opt/bin", gives a candidate
      // without a folder and is skipped, whereas a shell would search the current directory for
      // it.
      if (!candidate.parent_path().empty() && is_executable(candidate))
        return fs::absolute(candidate);
      paths = colon == std::string_view::npos ? std::string_view() : paths.substr(colon + 1);
    }
  }
  throw recordio::FatalError("cannot find the simulator \"sheetflow\"; give it with --sheetflow");
}

int plan_command(const CommonOptions& common) {
  const EnsembleFile ensemble = load(common);
  std::vector<std::string> notes;
  const std::size_t count = plan_ensemble(ensemble, &notes);
  for (const std::string& note : notes) std::fprintf(stderr, "floodens: %s\n", note.c_str());
  std::fprintf(stderr, "floodens: planned %zu scenarios in %s\n", count,
               (ensemble.out / "scenarios").c_str());
  return 0;
}

int run_command(const CommonOptions& common, const RunOptions& options) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  const std::vector<std::size_t> indices = unfinished_scenarios(plan);
  // Tested before the simulator is looked for, so a finished ensemble returns 0 even where no
  // simulator can be found.
  if (indices.empty()) {
    std::fprintf(stderr, "floodens: all %zu scenarios have finished; nothing to run\n",
                 plan.size());
    return 0;
  }
  const Simulator simulator = simulator_for(common, options.checkpoint_every);
  if (options.slurm) {
    // A folder that a live run holds is left to it: its task would clear that run's records.
    std::vector<std::size_t> free;
    for (const std::size_t index : indices) {
      const std::string holder = folder_holder(plan.scenario_dir(index));
      if (holder.empty()) {
        free.push_back(index);
        continue;
      }
      std::fprintf(stderr, "floodens: %s: not started: %s\n", plan.name(index).c_str(),
                   holder.c_str());
    }
    // When live runs hold all the folders that are left, the states are reported and no empty job
    // array is submitted.
    if (free.empty()) return report_states(plan);
    // "0" stands for no checkpoints, and simulator_for reads it that way again when the task
    // starts.
    const TaskCommand task{own_executable(), ensemble.path, ensemble.out, simulator.program,
                           simulator.checkpoint_every.empty() ? "0" : simulator.checkpoint_every};
    const std::string job = run_slurm(plan, free, options.slurm_options, task);
    std::fprintf(stderr, "floodens: job array %s: %zu of %zu scenarios\n", job.c_str(),
                 free.size(), plan.size());
    // Without waiting, 0 means only that the job array was submitted, not that its scenarios have
    // finished.
    if (!options.slurm_options.wait) return 0;
    return report_states(plan);
  }
  int parallel = options.local;
  // hardware_concurrency may return 0 when the number is unknown, so at least one simulator is
  // allowed.
  if (parallel <= 0) parallel = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::fprintf(stderr, "floodens: running %zu of %zu scenarios, %d at a time\n", indices.size(),
               plan.size(), parallel);
  const RunOutcome outcome = run_local(plan, indices, parallel, simulator);
  const int status = report_states(plan, outcome);
  if (outcome.stop_signal == 0) return status;
  std::fprintf(stderr,
               "floodens: stopped by %s; every simulator was stopped, and \"floodens run\" goes "
               "on with what is left\n",
               signal_name(outcome.stop_signal));
  // Follows the shell's convention for a signal, so SIGTERM, which is 15, gives 143. It replaces
  // the status of the report, even a 0.
  return 128 + outcome.stop_signal;
}

int status_command(const CommonOptions& common) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  std::size_t finished = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const fs::path dir = plan.scenario_dir(i);
    // The holder is asked for before the state is read, so for a folder found free the state dates
    // from after that check and not from while it was still held.
    const std::string holder = folder_holder(dir);
    const ScenarioState state = read_scenario_state(dir);
    // A held folder counts as running even if its records say finished, so it is left out of the
    // total and the status stays 1.
    if (state.finished && holder.empty()) ++finished;
    std::string line = holder.empty() ? describe_state(plan.name(i), state)
                                      : plan.name(i) + ": running";
    if (!holder.empty() && state.checkpoint) {
      char time[64];
      std::snprintf(time, sizeof time, "%.0f", state.checkpoint->simulated_s);
      line += std::string(", last checkpoint at simulated time ") + time + " s";
    }
    // The lines and the total are the result of this command and go to standard output, while the
    // other commands here report on standard error.
    std::printf("%s\n", line.c_str());
  }
  std::printf("%zu of %zu scenarios finished\n", finished, plan.size());
  return finished == plan.size() ? 0 : 1;
}

int collect_command(const CommonOptions& common, CollectOptions options) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  // A coordinate system given in the options wins over the one in the ensemble file; if both are
  // empty the maps get none.
  if (options.crs.empty()) options.crs = ensemble.crs;
  const std::size_t used = collect_ensemble(plan, options);
  std::fprintf(stderr, "floodens: maps of %zu scenarios in %s\n", used,
               (ensemble.out / "collect").c_str());
  return 0;
}

int task_command(const CommonOptions& common, std::size_t index,
                 const std::string& checkpoint_every) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  // Indices count from 0, so with 12 planned scenarios the last valid one is 11. The check comes
  // before the index is used to find a folder.
  if (index >= plan.size()) {
    throw recordio::FatalError("task index \"" + std::to_string(index) + "\" is outside the " +
                               std::to_string(plan.size()) + " planned scenarios");
  }
  const Simulator simulator = simulator_for(common, checkpoint_every);
  // Declared before signals, which keeps a reference to it. Destruction runs in reverse, so the
  // signal thread is joined while this object still exists.
  ChildGroups children;
  // Kept until the task ends: the stop Slurm sends when the task is requeued must not cut
  // the requeue short.
  const StopSignals signals(children);
  const int exit_status = run_scenario(plan.scenario_dir(index), simulator, &children);
  const ScenarioState state = read_scenario_state(plan.scenario_dir(index));
  std::fprintf(stderr, "floodens: %s\n", describe_state(plan.name(index), state).c_str());
  // Stopped before the time limit with its state saved: the task goes back into the queue and
  // the next piece goes on from the checkpoint.
  if (children.stopping() && exit_status == kExitCheckpointed && state.resumable() &&
      requeue_slurm_task()) {
    std::fprintf(stderr, "floodens: %s: queued again to go on from its checkpoint\n",
                 plan.name(index).c_str());
  }
  // Queuing the task again does not alter the status: a scenario that is still unfinished gives 1
  // either way.
  return state.finished ? 0 : 1;
}

}  // namespace floodens
