/*
 * Compares the accepted inputs with the grid and with the time span the steps really cover, and
 * issues a warning for each mismatch through recordio::warn. The two public functions run at
 * different moments: warn_about_model_inputs needs the cell runs, warn_about_run_span needs
 * first_step, last_step and the initial time step. The span checks take their times from the run
 * clock, so they include the halved time step. The model is only read.
 */
#include "sheetflow/run/run_warnings.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "recordio/warnings.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/run/outputs.h"
#include "sheetflow/run/run_clock.h"
#include "sheetflow/run/step_times.h"

namespace sheetflow {

namespace {

// A real as the user wrote it, without trailing zeros ("7200", "2.5").
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Modes 1 to 4 count without a further condition, mode 0 only when source_switch is on. Both
// series warnings depend on this, so they stay silent when no series is used.
bool rain_or_inflow_applied(const RunControl& rc) {
  return rc.rain_mode == 1 || rc.rain_mode == 2 || rc.rain_mode == 3 || rc.rain_mode == 4 ||
         (rc.rain_mode == 0 && rc.source_switch != 0);
}

// The time in time units that step `step` reports (t_units of the outputs).
double reported_time_units(const RunControl& rc, int step, double initial_time_step) {
  // Cut to whole seconds before the division: an end at 7200.7 s with 3600 s per unit is reported
  // as 2.
  const int t_sec = truncate_to_int(simulated_end_of_step(rc, step, initial_time_step));
  return t_sec / rc.seconds_per_time_unit;
}

void warn_cut_to_dike_window(const RunControl& rc) {
  if (rc.dike_flag == 0) return;
  if (rc.end_time > rc.dike_window_end) {
    recordio::warn("the run ends at " + number(rc.dike_window_end) +
                   " time units, the end of the dike break series, not at the end_time of \"" +
                   number(rc.end_time) + "\" asked in the run-control file (record R6)");
  }
}

void warn_halved_end(const RunControl& rc, double initial_time_step) {
  const int last = rc.last_step;
  if (last < rc.first_step) return;
  // Halving matters only if the planned end lies past halving_time: 100 steps of 72 s are 2 units
  // of 3600 s, so a halving_time of 3 gives no warning.
  if (!(last * initial_time_step / rc.seconds_per_time_unit > rc.halving_time)) return;
  const double planned_end = last * initial_time_step;
  const double simulated_end = simulated_end_of_step(rc, last, initial_time_step);
  if (simulated_end >= planned_end) return;
  recordio::warn("the time step is halved after the halving_time of \"" + number(rc.halving_time) +
                 "\" time units (record R15) while the number of steps " +
                 "stays, so the run ends at " + number(simulated_end) + " s instead of " +
                 number(planned_end) + " s");
}

void warn_snapshots_not_reached(const Model& model, double initial_time_step) {
  const RunControl& rc = model.rc;
  // The file list of the run summary uses the same function, so a snapshot warned about here is
  // also missing there.
  const std::vector<bool> reached = snapshots_reached(model);
  for (int k = 1; k <= rc.snapshot_count; ++k) {
    if (reached[static_cast<std::size_t>(k - 1)]) continue;
    recordio::warn("snapshot " + std::to_string(k) + " at time \"" +
                   number(model.a.snapshot_time(k)) + "\" (record R10) is never written: no " +
                   "step of the run (" +
                   number(reported_time_units(rc, rc.first_step, initial_time_step)) + " to " +
                   number(reported_time_units(rc, rc.last_step, initial_time_step)) +
                   " time units) ends exactly at that time");
  }
}

void warn_series_end(const RunControl& rc, double initial_time_step) {
  if (!rain_or_inflow_applied(rc) || rc.last_step < rc.first_step) return;
  const double end = simulated_end_of_step(rc, rc.last_step, initial_time_step);
  // The highest series index the run gets to. With a scale of 1, 3600 s per unit and an end at
  // 10800 s it is 3: series_intervals of 2 warns, 3 does not.
  const int last_index = truncate_to_int(rc.series_index_scale * end / rc.seconds_per_time_unit);
  if (last_index <= rc.series_intervals) return;
  recordio::warn("the rainfall or inflow series hold values for time units 0 to " +
                 std::to_string(rc.series_intervals) + " (series_intervals, record R6) but the " +
                 "run goes on to time unit " + std::to_string(last_index) +
                 "; after the series end no rain or inflow is added");
}

void warn_pumps_never_start(const Model& model, double initial_time_step) {
  const RunControl& rc = model.rc;
  if (rc.last_step < rc.first_step) return;
  const double end = simulated_end_of_step(rc, rc.last_step, initial_time_step);
  // pump_flag serves as the number of pumps, so 0 skips the loop.
  for (int p = 1; p <= rc.pump_flag; ++p) {
    const double start = model.a.pump_start_time(p);
    // The start is in time units and the end in seconds. A start of 3 units of 3600 s is 10800 s,
    // which warns for an end at 7200 s; a start exactly at the end does not.
    if (start * rc.seconds_per_time_unit <= end) continue;
    recordio::warn("pump " + std::to_string(p) + " has a start time of \"" + number(start) +
                   "\" time units (record R13), after the run's end at " + number(end) +
                   " s: it never runs");
  }
}

// A report interval that no step's end is a multiple of (longer than the run, or not a
// divisor of any step end) leaves FOR100.DAT and every station file without a record.
void warn_no_report_time(const Model& model, double initial_time_step) {
  const RunControl& rc = model.rc;
  // One matching step is enough, so the scan normally stops early and covers the whole range only
  // when the warning is due.
  for (int step = rc.first_step; step <= rc.last_step; ++step) {
    if (is_report_time(compute_step_times(rc, step, initial_time_step).now, rc.report_interval))
      return;
  }
  recordio::warn("no step of the run (" + number(reported_time_units(rc, rc.first_step, initial_time_step)) +
                 " to " + number(reported_time_units(rc, rc.last_step, initial_time_step)) +
                 " time units) ends on a whole multiple of the report_interval of \"" +
                 number(rc.report_interval) +
                 "\" s (record R2): FOR100.DAT and the station files get no record");
}

// rain_factor multiplies the series once when they are read and again when the forcing uses
// them, so the rain or inflow that enters is the series times its square.
void warn_rain_factor_applied_twice(const RunControl& rc) {
  // A factor of 1 is unchanged by squaring and needs no warning; 1.5 is reported as 2.25.
  if (rc.rain_factor == 1.0 || !rain_or_inflow_applied(rc)) return;
  const char* what = rc.rain_mode == 0 ? "point inflows" : "rain";
  recordio::warn("rain_factor is " + number(rc.rain_factor) + " (record R4): the " + what +
                 " series are multiplied by " + number(rc.rain_factor * rc.rain_factor) +
                 ": the factor " + number(rc.rain_factor) + " is applied twice");
}

}  // namespace

void warn_about_model_inputs(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  warn_rain_factor_applied_twice(rc);
  // Cells of the row runs and of the column runs on the last column or row, by (J, I).
  std::set<std::pair<int, int>> edge_cells;
  const auto note = [&](int I, int J) {
    if (I == rc.ncols || J == rc.nrows) edge_cells.insert({J, I});
  };
  // Run k covers columns NDXX(k, 1) to NDXX(k, 2), both included, in row NDX(k).
  for (int k = 1; k <= rc.NDX1; ++k) {
    for (int I = a.NDXX(k, 1); I <= a.NDXX(k, 2); ++I) note(I, a.NDX(k));
  }
  for_each_domain_cell(model, note);
  if (edge_cells.empty()) return;
  const auto [first_J, first_I] = *edge_cells.begin();
  recordio::warn(std::to_string(edge_cells.size()) + " valid cell(s) lie in the last column (I = " +
                 std::to_string(rc.ncols) + ") or last row (J = " + std::to_string(rc.nrows) +
                 ") of the grid, the first at I = " + std::to_string(first_I) + ", J = " +
                 std::to_string(first_J) + ": the sweeps of one direction leave them out, so " +
                 "their depths are not meaningful; give the grid a no-data margin on the north " +
                 "and east edges");
}

void warn_about_run_span(const Model& model) {
  const RunControl& rc = model.rc;
  const double initial_time_step = model.driver.initial_time_step;
  // Comes before the test for an empty step range, because a cut to the dike window is worth
  // reporting even when no step is left.
  warn_cut_to_dike_window(rc);
  if (rc.last_step < rc.first_step) {
    recordio::warn("the run has no time step: the first step " + std::to_string(rc.first_step) +
                   " comes after the last step " + std::to_string(rc.last_step) +
                   " (start_time \"" + number(rc.start_time) + "\", end_time \"" +
                   number(rc.end_time) + "\", record R6)");
    // The checks below describe the end of the last step or the steps' span, which an empty range
    // does not have; warn_no_report_time and warn_snapshots_not_reached do not test for that
    // themselves.
    return;
  }
  warn_halved_end(rc, initial_time_step);
  warn_no_report_time(model, initial_time_step);
  warn_snapshots_not_reached(model, initial_time_step);
  warn_series_end(rc, initial_time_step);
  warn_pumps_never_start(model, initial_time_step);
}

}  // namespace sheetflow
