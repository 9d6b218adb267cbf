// Running the planned scenarios that have not finished: on this machine, several at once,
// or as a Slurm job array with one task per scenario.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ensemble/plan.h"

namespace floodens {

// The plan's scenarios that still need a run (never ran, failed or died), in plan order.
std::vector<std::size_t> unfinished_scenarios(const Plan& plan);

// Runs `indices` with at most `parallel` simulators at a time, each with one thread. A failed
// scenario does not stop the others. Progress lines go to standard error.
void run_local(const Plan& plan, const std::vector<std::size_t>& indices, int parallel,
               const std::filesystem::path& sheetflow);

struct SlurmOptions {
  std::string partition;   // empty: the cluster's default
  std::string time_limit;  // empty: the partition's default
  int throttle = 0;        // most tasks running at once; 0: no limit
  bool wait = true;        // false: return once the array is submitted
};

// Everything a Slurm task needs to find its scenario.
struct TaskCommand {
  std::filesystem::path floodens;
  std::filesystem::path ensemble_file;
  std::filesystem::path out;
  std::filesystem::path sheetflow;
};

// The batch script of the job array: one task per scenario, the array index being the
// scenario's place in plan.csv.
std::string slurm_job_script(const TaskCommand& task, const std::filesystem::path& log_dir);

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
