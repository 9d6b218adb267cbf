// What floodens records about a scenario's run, in its run folder: the simulator's standard
// output and error (sheetflow.out, sheetflow.err) and its exit status (floodens.status),
// together with the simulator's own run-summary.json and its checkpoints when it leaves
// them.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ensemble/checkpoints.h"
#include "ensemble/child_processes.h"

namespace floodens {

// The exit status with which the simulator says that it stopped on a signal after writing a
// checkpoint, and can go on from it.
inline constexpr int kExitCheckpointed = 4;

struct ScenarioState {
  bool ran = false;                       // an exit status was recorded
  int exit_status = -1;                   // as recorded (128 + signal number for a killed run)
  bool finished = false;                  // ran, exit status 0 and no summary saying otherwise
  std::string error;                      // the error line of a failed run, control bytes escaped
  std::optional<nlohmann::json> summary;  // run-summary.json, when present and readable
  std::optional<Checkpoint> checkpoint;   // the newest checkpoint the run left

  // Stopped (on a signal, or it died) and can go on from its checkpoint.
  bool resumable() const;
};

ScenarioState read_scenario_state(const std::filesystem::path& dir);

// Removes the records of an earlier run, so that a run that dies leaves no stale status.
void clear_scenario_state(const std::filesystem::path& dir);

// Records the exit status; written to a temporary name and renamed, so that a reader never
// sees half a status. A failed write is a FatalError naming the file and the reason.
void record_exit_status(const std::filesystem::path& dir, int exit_status);

// A scenario that was not started because its folder is held; nothing in it was touched.
class ScenarioBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the simulator is run: which program, and whether it takes checkpoints.
struct Simulator {
  std::filesystem::path program;
  // Write checkpoints every this much wall-clock time ("10min"), and continue a stopped
  // scenario from its newest checkpoint; empty when the simulator has no checkpoints.
  std::string checkpoint_every;
  // Ask for the maxima rasters of depth, speed and hazard (--maxima).
  bool maxima = false;
};

// The simulator's arguments for a run of the scenario in `state`: the maxima when asked
// for, checkpoints on when the simulator has them, and --restart for a resumable scenario.
std::vector<std::string> simulator_arguments(const Simulator& simulator,
                                             const ScenarioState& state);

// Runs the simulator in `dir` with one thread, standard input empty, standard output and
// error into sheetflow.out and sheetflow.err (continued, not replaced, when the run goes on
// from a checkpoint); records and returns the exit status. The simulator runs in a process
// group of its own, registered with `children` while it runs, and is stopped when floodens
// dies. Throws ScenarioBusy, without touching the folder, when another floodens runs the
// scenario or a live simulator holds the folder.
int run_scenario(const std::filesystem::path& dir, const Simulator& simulator,
                 ChildGroups* children = nullptr);

// One line for the console: "NAME: finished", "NAME: failed with exit status N: error",
// "NAME: resumable from simulated time T s", "NAME: not run".
std::string describe_state(const std::string& name, const ScenarioState& state);

}  // namespace floodens
