#include "ensemble/scenario_state.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

#include "ensemble/file_write.h"
#include "ensemble/folder_lock.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

extern char** environ;

namespace floodens {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStatusFile = "floodens.status";
constexpr const char* kStdoutFile = "sheetflow.out";
constexpr const char* kStderrFile = "sheetflow.err";
constexpr const char* kSummaryFile = "run-summary.json";

// The false argument turns off parse exceptions, so a summary cut short by a dying run is treated
// like a missing one. What is returned is an object, and callers can look up keys in it.
std::optional<nlohmann::json> read_summary(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  nlohmann::json summary = nlohmann::json::parse(in, nullptr, false);
  if (summary.is_discarded() || !summary.is_object()) return std::nullopt;
  return summary;
}

// The environment of the simulator: the caller's, with one sweep thread per run.
std::vector<std::string> run_environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // Inherited settings are dropped rather than left beside the new ones: with two entries of one
    // name, it is not certain which one the simulator would see.
    if (variable.starts_with("SHEETFLOW_THREADS=") || variable.starts_with("OMP_NUM_THREADS="))
      continue;
    variables.push_back(variable);
  }
  variables.push_back("SHEETFLOW_THREADS=1");
  variables.push_back("OMP_NUM_THREADS=1");
  return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// In the child between fork and exec only async-signal-safe calls are made. A failure is
// sent to the parent through `report` (closed on exec) as the errno value.
[[noreturn]] void exec_child(const char* folder, const char* program, char* const* argv,
                             char* const* envp, bool continue_logs, pid_t parent, int report) {
  auto fail = [report](int error) {
    [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
  };
  // The simulator is told to stop (and so writes its checkpoint) when floodens dies in any
  // way, SIGKILL included; the check covers a parent that died before the request.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(128 + SIGTERM);
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(folder) != 0) fail(errno);
  const int in = ::open("/dev/null", O_RDONLY);
  const int log_flags = O_WRONLY | O_CREAT | (continue_logs ? O_APPEND : O_TRUNC);
  const int out = ::open(kStdoutFile, log_flags, 0644);
  const int err = ::open(kStderrFile, log_flags, 0644);
  if (in < 0 || out < 0 || err < 0) fail(errno);
  if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
      ::dup2(err, STDERR_FILENO) < 0)
    fail(errno);
  ::execve(program, argv, envp);
  fail(errno);
  ::_exit(127);
}

// Starts the simulator and returns its process id; throws FatalError when it cannot start.
pid_t start_simulator(const fs::path& dir, const std::string& program,
                      std::vector<std::string> arguments, bool continue_logs) {
  std::vector<std::string> environment = run_environment();
  std::vector<char*> envp = pointers(environment);
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv = pointers(arguments);
  const std::string folder = dir.string();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    throw recordio::FatalError("cannot start " + quoted_path(program) + ": " +
                               system_reason(error));
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    exec_child(folder.c_str(), program.c_str(), argv.data(), envp.data(), continue_logs, parent,
               report[1]);
  }
  const int fork_error = errno;
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    throw recordio::FatalError("cannot start " + quoted_path(program) + ": " +
                               system_reason(fork_error));
  }
  // Set from both sides, so that the group exists before anyone signals it.
  ::setpgid(pid, pid);
  int child_error = 0;
  ssize_t n = 0;
  do {
    n = ::read(report[0], &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof child_error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw recordio::FatalError("cannot start " + quoted_path(program) + " in " +
                               quoted_path(dir) + ": " + system_reason(child_error));
  }
  return pid;
}

int wait_for(pid_t pid, const fs::path& dir) {
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      const int error = errno;
      throw recordio::FatalError("lost the run in " + quoted_path(dir) + ": " +
                                 system_reason(error));
    }
  }
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 255;
}

}  // namespace

bool ScenarioState::resumable() const {
  if (finished || !checkpoint) return false;
  // Stopped after a checkpoint, killed, or died without an exit status (floodens itself was
  // killed): the checkpoint carries the run on. A run that failed on its own starts again.
  return !ran || exit_status == kExitCheckpointed || exit_status >= 128;
}

ScenarioState read_scenario_state(const fs::path& dir) {
  ScenarioState state;
  state.checkpoint = newest_checkpoint(dir);
  std::ifstream status(dir / kStatusFile);
  std::string key;
  if (status >> key >> state.exit_status && key == "exit_status") state.ran = true;
  if (!state.ran) return state;
  state.summary = read_summary(dir / kSummaryFile);
  state.finished = state.exit_status == 0;
  if (state.summary) {
    const nlohmann::json& summary = *state.summary;
    if (summary.contains("status") && summary["status"] != "finished") state.finished = false;
    if (summary.contains("error") && summary["error"].is_string())
      state.error = escaped_text(summary["error"].get<std::string>());
  }
  if (!state.finished && state.error.empty())
    state.error = escaped_text(last_non_blank_line(dir / kStderrFile));
  return state;
}

void clear_scenario_state(const fs::path& dir) {
  // Removing a file that does not exist is no error, so a first run passes. The two logs stay, as
  // the next spawn truncates them.
  fs::remove(dir / kStatusFile);
  fs::remove(dir / kSummaryFile);
}

void record_exit_status(const fs::path& dir, int exit_status) {
  replace_file_checked(dir / kStatusFile, "exit_status " + std::to_string(exit_status) + "\n");
}

std::vector<std::string> simulator_arguments(const Simulator& simulator,
                                             const ScenarioState& state) {
  std::vector<std::string> arguments;
  if (simulator.maxima) arguments.push_back("--maxima");
  if (simulator.checkpoint_every.empty()) return arguments;
  arguments.push_back("--checkpoint-every");
  arguments.push_back(simulator.checkpoint_every);
  // The checkpoint is named, so that the standard output kept is cut where that one was made.
  if (state.resumable()) {
    arguments.push_back("--restart");
    arguments.push_back(state.checkpoint->path.string());
  }
  return arguments;
}

int run_scenario(const fs::path& dir, const Simulator& simulator, ChildGroups* children) {
  FolderHold hold;
  if (!hold.try_take(dir)) throw ScenarioBusy("another floodens is running this scenario");
  if (simulator_holds(dir))
    throw ScenarioBusy("a running simulator holds the folder (sheetflow.lock)");
  const ScenarioState before = read_scenario_state(dir);
  const std::vector<std::string> arguments = simulator_arguments(simulator, before);
  const bool resume = std::find(arguments.begin(), arguments.end(), "--restart") != arguments.end();
  // A run from the beginning must not meet the checkpoints of an earlier one. A continued
  // run's standard output follows the part written up to its checkpoint.
  if (!resume) fs::remove_all(dir / kCheckpointFolder);
  if (resume && before.checkpoint->console_bytes) {
    std::error_code error;
    const auto size = fs::file_size(dir / kStdoutFile, error);
    const auto keep = static_cast<std::uintmax_t>(*before.checkpoint->console_bytes);
    if (!error && size > keep) fs::resize_file(dir / kStdoutFile, keep);
  }
  clear_scenario_state(dir);

  const pid_t pid = start_simulator(dir, simulator.program.string(), arguments, resume);
  if (children != nullptr && !children->add(pid)) ::kill(-pid, SIGTERM);
  int exit_status = 0;
  try {
    exit_status = wait_for(pid, dir);
  } catch (...) {
    if (children != nullptr) children->remove(pid);
    throw;
  }
  if (children != nullptr) children->remove(pid);
  record_exit_status(dir, exit_status);
  return exit_status;
}

std::string describe_state(const std::string& name, const ScenarioState& state) {
  if (state.finished) return name + ": finished";
  if (state.resumable()) {
    char time[64];
    std::snprintf(time, sizeof time, "%.0f", state.checkpoint->simulated_s);
    return name + ": resumable from simulated time " + time + " s (step " +
           std::to_string(state.checkpoint->step) + ")";
  }
  if (!state.ran) return name + ": not run";
  std::string line = name + ": failed with exit status " + std::to_string(state.exit_status);
  if (!state.error.empty()) line += ": " + state.error;
  return line;
}

}  // namespace floodens
