// What floodens records about a scenario's run, in its run folder: the simulator's standard
// output and error (sheetflow.out, sheetflow.err) and its exit status (floodens.status),
// together with the simulator's own run-summary.json when it writes one.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace floodens {

struct ScenarioState {
  bool ran = false;                       // an exit status was recorded
  int exit_status = -1;                   // as recorded (128 + signal number for a killed run)
  bool finished = false;                  // ran, exit status 0 and no summary saying otherwise
  std::string error;                      // the error line of a failed run
  std::optional<nlohmann::json> summary;  // run-summary.json, when present and readable
};

ScenarioState read_scenario_state(const std::filesystem::path& dir);

// Removes the records of an earlier run, so that a run that dies leaves no stale status.
void clear_scenario_state(const std::filesystem::path& dir);

// Records the exit status; written to a temporary name and renamed, so that a reader never
// sees half a status.
void record_exit_status(const std::filesystem::path& dir, int exit_status);

// Runs `sheetflow` in `dir` with one thread, standard input empty, standard output and error
// into sheetflow.out and sheetflow.err; records and returns the exit status.
int run_scenario(const std::filesystem::path& dir, const std::filesystem::path& sheetflow);

// One line for the console: "NAME: finished" or "NAME: failed with exit status N: error".
std::string describe_state(const std::string& name, const ScenarioState& state);

}  // namespace floodens
