#include "sheetflow/run/run_clock.h"

#include <algorithm>

#include "sheetflow/run/step_times.h"

namespace sheetflow {

namespace {

StepTimes times_of_step(const RunControl& rc, int step, double initial_time_step) {
  RunControl at_step = rc;
  // The same test as the driver's halving: once past halving_time the step is halved.
  const bool halved = step * initial_time_step / rc.seconds_per_time_unit > rc.halving_time;
  at_step.time_step = halved ? initial_time_step * 0.5 : initial_time_step;
  return compute_step_times(at_step, step, initial_time_step);
}

}  // namespace

double simulated_end_of_step(const RunControl& rc, int step, double initial_time_step) {
  return times_of_step(rc, step, initial_time_step).now;
}

std::vector<bool> snapshots_reached(const Model& model) {
  const RunControl& rc = model.rc;
  const double initial_time_step = model.driver.initial_time_step;
  std::vector<bool> reached(static_cast<std::size_t>(std::max(rc.snapshot_count, 0)), false);
  std::size_t left = reached.size();
  for (int step = rc.first_step; step <= rc.last_step && left > 0; ++step) {
    // The outputs' test: whole seconds at the step's end, in time units, equal to the time.
    const int t_sec = truncate_to_int(simulated_end_of_step(rc, step, initial_time_step));
    const double t_units = t_sec / rc.seconds_per_time_unit;
    for (int k = 1; k <= rc.snapshot_count; ++k) {
      const auto index = static_cast<std::size_t>(k - 1);
      if (reached[index] || t_units != model.a.snapshot_time(k)) continue;
      reached[index] = true;
      --left;
    }
  }
  return reached;
}

double simulated_start_of_step(const RunControl& rc, int step, double initial_time_step) {
  return times_of_step(rc, step, initial_time_step).prev;
}

}  // namespace sheetflow
