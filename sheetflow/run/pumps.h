// Pumps of one step: start and failure tests with their logs, and the water they remove
// from the lateral inflow of their cells.
#pragma once

#include "sheetflow/model.h"
#include "sheetflow/run/step_times.h"

namespace sheetflow {

// Runs pumps 1 .. pump_flag for the current step: a pump is considered once its start time
// and the run's pump start step are reached and the stage at its cell is at least its start
// stage. Its first consideration writes the start log; a failure time or stage reached
// later sets its discharge to 0 for good and writes the failure log. A working pump takes
// Q / A out of the cell's lateral inflow while that leaves the wet cell with water.
void run_pumps(Model& model, const StepTimes& times);

}  // namespace sheetflow
