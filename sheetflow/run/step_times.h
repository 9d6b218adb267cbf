// The simulated times of one step, in seconds, before and after the driver halves the step.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

struct StepTimes {
  double now = 0.0;   // end of the step
  double prev = 0.0;  // start of the step
  double half = 0.0;  // middle of the step
};

// Times of step `step` with the current `time_step`. Once the step has passed the halving
// step K = halving_time * seconds_per_time_unit / initial_time_step, time runs on from the
// halving time with the (halved) current step; before it, step n ends at n * time_step.
StepTimes compute_step_times(const RunControl& rc, int step, double initial_time_step);

// Truncation toward zero of a time or index to a 32-bit integer; values beyond the 32-bit
// range saturate instead of being undefined.
int truncate_to_int(double value);

}  // namespace sheetflow
