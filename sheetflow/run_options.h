// Choices made on the command line or in the environment, before any input is read. None of
// them changes an output file: they only say how the run is carried out.
#pragma once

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
};

}  // namespace sheetflow
