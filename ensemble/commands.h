// The four commands of floodens, each taking the parsed options of its sub-command.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ensemble/collect.h"
#include "ensemble/runner.h"

namespace floodens {

struct CommonOptions {
  std::filesystem::path ensemble_file;
  std::filesystem::path out;        // empty: the ensemble file's "out"
  std::filesystem::path sheetflow;  // empty: found next to floodens, then on PATH
};

struct RunOptions {
  int local = 0;  // scenarios at once on this machine; 0: one per core
  bool slurm = false;
  SlurmOptions slurm_options;
  // Wall-clock time between the simulator's checkpoints; "0" for none.
  std::string checkpoint_every = "10min";
};

// Each returns the program's exit status: 0 when everything asked for is done, 1 when
// some scenario has not finished. Faults throw FatalError.
int plan_command(const CommonOptions& common);
int run_command(const CommonOptions& common, const RunOptions& options);
int collect_command(const CommonOptions& common, CollectOptions options);
// One line per scenario on standard output: finished, running, resumable (with the
// simulated time reached), failed or not run.
int status_command(const CommonOptions& common);
int task_command(const CommonOptions& common, std::size_t index,
                 const std::string& checkpoint_every);

// The simulator that runs the scenarios, as an absolute path.
std::filesystem::path find_sheetflow(const std::filesystem::path& given);

}  // namespace floodens
