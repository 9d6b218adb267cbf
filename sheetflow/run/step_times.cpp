/*
 * Converts a step number to simulated seconds and narrows reals to int.
 */
#include "sheetflow/run/step_times.h"

#include <cmath>
#include <limits>

namespace sheetflow {

StepTimes compute_step_times(const RunControl& rc, int step, double initial_time_step) {
  const double dt = rc.time_step;
  const double s = step;
  // K: the step at which the time step was halved.
  const double K = rc.halving_time * rc.seconds_per_time_unit / initial_time_step;
  StepTimes t;
  if (s - K >= 0.0) {
    // Time past the halving counts in halved steps: with 10 s halved to 5 s at 100 s, K is 10 and
    // step 12 ends at 5 * 2 + 100 = 110 s.
    t.now = dt * (s - K) + rc.halving_time * rc.seconds_per_time_unit;
    t.prev = t.now - dt;
    t.half = t.now - dt / 2.0;
    return t;
  }
  t.now = dt * s;
  t.prev = dt * (s - 1.0);
  t.half = dt * (s - 0.5);
  return t;
}

// Clamps first, because casting NaN or an out-of-range double to int is undefined.
int truncate_to_int(double value) {
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  if (std::isnan(value)) return 0;
  if (value <= kLow) return std::numeric_limits<int>::min();
  if (value >= kHigh) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace sheetflow
