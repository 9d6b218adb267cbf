// Choices made on the command line or in the environment, before any input is read. None of
// them changes an output file: they only say how the run is carried out.
#pragma once

#include <string>
#include <vector>

namespace sheetflow {

struct RunOptions {
  // Threads for the sweeps; 0 takes SHEETFLOW_THREADS from the environment, else every core.
  int threads = 0;
  // Size the storage pools from the counts instead of the fixed capacities.
  bool large = false;
  // No progress or summary on standard error.
  bool quiet = false;
  // Read every input and do the set-up, write the check layers and stop before the first
  // step (check/check.gpkg; nothing of a normal run's output is written).
  bool check = false;
  // Checkpoints of the run's whole state in checkpoint/ (sheetflow/checkpoint): every this
  // many wall-clock seconds (0: none; SHEETFLOW_CHECKPOINT_EVERY when not given) and at the
  // end of the first step that reaches each of these simulated times, in seconds.
  double checkpoint_every_s = 0.0;
  bool checkpoint_every_given = false;  // --checkpoint-every was given (0 then means none)
  std::vector<double> checkpoint_at_s;
  // Continue from a checkpoint instead of starting: `restart_from` names it, or is empty for
  // the newest good one in checkpoint/.
  bool restart = false;
  std::string restart_from;
  // Track the per-cell peak depth, speed and hazard and write them at the end (--maxima).
  bool maxima = false;
};

}  // namespace sheetflow
