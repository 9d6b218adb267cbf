// Running the planned scenarios that have not finished: on this machine, several at once,
// or as a Slurm job array with one task per scenario.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ensemble/plan.h"
#include "ensemble/scenario_state.h"

namespace floodens {

// The plan's scenarios that still need a run (never ran, failed or died), in plan order.
std::vector<std::size_t> unfinished_scenarios(const Plan& plan);

// How a run of several scenarios ended, beyond what each scenario's folder records.
struct RunOutcome {
  int stop_signal = 0;  // the signal that stopped floodens, 0 when none did
  // Per plan index, why a scenario was not run or its run not recorded: its folder was held,
  // the simulator could not start, a record could not be written (file and reason).
  std::map<std::size_t, std::string> not_run;
};

// Runs `indices` with at most `parallel` simulators at a time, each with one thread. A failed
// scenario does not stop the others. SIGTERM, SIGINT or SIGHUP stop every simulator (each
// writes its checkpoint when it can), no further scenario is started, and the run returns once
// all have ended. Progress lines go to standard error.
RunOutcome run_local(const Plan& plan, const std::vector<std::size_t>& indices, int parallel,
                     const Simulator& simulator);

struct SlurmOptions {
  std::string partition;   // empty: the cluster's default
  std::string time_limit;  // empty: the partition's default
  int throttle = 0;        // most tasks running at once; 0: no limit
  bool wait = true;        // false: return once the array is submitted
  // Seconds before its time limit at which a task is told to stop, so that the simulator
  // writes its checkpoint and the task is queued again.
  int signal_before_s = 120;
};

// Everything a Slurm task needs to find its scenario.
struct TaskCommand {
  std::filesystem::path floodens;
  std::filesystem::path ensemble_file;
  std::filesystem::path out;
  std::filesystem::path sheetflow;
  std::string checkpoint_every = "0";  // passed to the task; "0": no checkpoints
};

// The batch script of the job array: one task per scenario, the array index being the
// scenario's place in plan.csv. A task is signalled `signal_before_s` seconds before its
// time limit and may be requeued; its log is appended to over the pieces.
std::string slurm_job_script(const TaskCommand& task, const std::filesystem::path& log_dir,
                             int signal_before_s);

// The "--array" value: the indices, comma-separated, with "%K" when throttled.
std::string slurm_array_ranges(const std::vector<std::size_t>& indices, int throttle);

// Writes the job script under <out>/slurm and submits it with sbatch (waiting for the whole
// array unless told not to). Returns the job id sbatch reported.
std::string run_slurm(const Plan& plan, const std::vector<std::size_t>& indices,
                      const SlurmOptions& options, const TaskCommand& task);

// Runs the command (no shell) and returns its exit status; its standard output is returned
// in `output`.
int run_command(const std::vector<std::string>& argv, std::string& output);

}  // namespace floodens
