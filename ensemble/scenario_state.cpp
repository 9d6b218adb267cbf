/*
 * Starts one simulator process in its run folder, waits for it, and leaves a small status file
 * there from which a later call can tell whether the scenario ran and how it ended. A run first
 * clears the old status and summary, then spawns, waits and records. The status file is written
 * last, so a folder without one counts as not run. Reading combines that status with the JSON
 * summary, and falls back on the error log for a reason. Nothing is kept in memory between calls:
 * the folder alone links running to reading.
 */
#include "ensemble/scenario_state.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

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

}  // namespace

ScenarioState read_scenario_state(const fs::path& dir) {
  ScenarioState state;
  std::ifstream status(dir / kStatusFile);
  std::string key;
  // Key and number must both be read before the run counts. Text in the number's place makes the
  // stream store 0, so exit_status means nothing while ran is false.
  if (status >> key >> state.exit_status && key == "exit_status") state.ran = true;
  if (!state.ran) return state;
  state.summary = read_summary(dir / kSummaryFile);
  state.finished = state.exit_status == 0;
  if (state.summary) {
    const nlohmann::json& summary = *state.summary;
    // The summary can turn a success into a failure but not the reverse: exit status 3 stays a
    // failure even if the summary says "finished".
    if (summary.contains("status") && summary["status"] != "finished") state.finished = false;
    if (summary.contains("error") && summary["error"].is_string())
      state.error = summary["error"].get<std::string>();
  }
  if (!state.finished && state.error.empty()) state.error = last_non_blank_line(dir / kStderrFile);
  return state;
}

void clear_scenario_state(const fs::path& dir) {
  // Removing a file that does not exist is no error, so a first run passes. The two logs stay, as
  // the next spawn truncates them.
  fs::remove(dir / kStatusFile);
  fs::remove(dir / kSummaryFile);
}

void record_exit_status(const fs::path& dir, int exit_status) {
  // The temporary lies in the same folder because a rename is atomic only within one file system.
  // The inner block closes the stream, and so flushes it, before the rename.
  const fs::path temporary = dir / (std::string(kStatusFile) + ".new");
  {
    std::ofstream out(temporary);
    out << "exit_status " << exit_status << "\n";
    if (!out) throw recordio::FatalError("cannot write \"" + temporary.string() + "\"");
  }
  fs::rename(temporary, dir / kStatusFile);
}

int run_scenario(const fs::path& dir, const fs::path& sheetflow) {
  clear_scenario_state(dir);
  const std::string program = sheetflow.string();
  const std::string folder = dir.string();
  std::vector<std::string> environment = run_environment();
  std::vector<char*> envp;
  // These pointers lead into the strings of `environment`, which must stay unchanged until
  // posix_spawn returns.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  // The run folder becomes the simulator's working directory before its files are opened,
  // so the log names are taken relative to it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, kStdoutFile,
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, kStderrFile,
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawn_error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (spawn_error != 0) {
    throw recordio::FatalError("cannot start \"" + program + "\" in \"" + folder +
                               "\": " + std::strerror(spawn_error));
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR)
      throw recordio::FatalError("lost the run of \"" + folder + "\": " + std::strerror(errno));
  }
  // An exit with 3 gives 3; a run killed by signal 9 gives 128 + 9 = 137, as shells report it.
  const int exit_status = WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
                          : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                     : 255;
  record_exit_status(dir, exit_status);
  return exit_status;
}

std::string describe_state(const std::string& name, const ScenarioState& state) {
  if (!state.ran) return name + ": not run";
  if (state.finished) return name + ": finished";
  std::string line = name + ": failed with exit status " + std::to_string(state.exit_status);
  if (!state.error.empty()) line += ": " + state.error;
  return line;
}

}  // namespace floodens
