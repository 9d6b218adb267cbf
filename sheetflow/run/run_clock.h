// The simulated time at which a step ends, with the time step the driver uses for that step
// (halved past halving_time), independent of where the run is now.
#pragma once

#include <vector>

#include "sheetflow/model.h"

namespace sheetflow {

// Simulated seconds at the end of step `step` (t_now of that step).
double simulated_end_of_step(const RunControl& rc, int step, double initial_time_step);
// Simulated seconds at the start of step `step` (t_prev of that step).
double simulated_start_of_step(const RunControl& rc, int step, double initial_time_step);

// For each snapshot k = 1 .. snapshot_count (index k - 1): whether a step of the run ends
// exactly at its time, so that the outputs write it.
std::vector<bool> snapshots_reached(const Model& model);

}  // namespace sheetflow
