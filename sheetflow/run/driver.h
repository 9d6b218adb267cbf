// The time-stepping driver: initial values, the set-up, the lateral-flow volume report,
// the step range and loop (forcing, x sweep, y sweep, outputs), the end-of-run grids and
// the closing of the output files.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Runs the whole simulation on an allocated model whose run-control values are read; with
// `resumed`, a model loaded from a checkpoint goes on from the step after model.driver.step.
void run_driver(Model& model, bool resumed = false);

// The parts of the run, in the order run_driver calls them (exposed for tests).

// Everything before the time loop: initial values, the set-up that reads every input, the
// lateral-flow volume and the step range.
void prepare_steps(Model& model);

// Initial depths, statistics and station numbers, before the set-up.
void set_initial_values(Model& model);
// The volume the rainfall or inflow series will bring (DIISUM, cubic metres); scales the
// station series by rain_factor in place for rain modes 0 (point sources), 1 and 3.
double report_lateral_volume(Model& model);
// first_step and last_step from the simulated window and the dike window.
void set_step_range(RunControl& rc, double initial_time_step);
// Halves time_step once the step lies past halving_time.
void halve_time_step_if_due(RunControl& rc, int step, double initial_time_step);

}  // namespace sheetflow
