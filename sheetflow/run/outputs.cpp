// Outputs after the two sweeps of a step: snapshots (with the flood statistics) at the
// snapshot times, then the volume balance and the station records at the report times.
#include "sheetflow/run/outputs.h"

#include <cmath>
#include <string>

#include "recordio/output_layouts.h"
#include "recordio/recordio.h"
#include "sheetflow/run/field_overflow.h"
#include "sheetflow/run/snapshots.h"
#include "sheetflow/run/step_times.h"
#include "sheetflow/run/time_step_check.h"
#include "sheetflow/run/volume_balance.h"

namespace sheetflow {

bool is_report_time(double time, double interval) {
  const double q = time / interval;
  return std::isfinite(q) && std::trunc(q) == q;
}

namespace {

// Station record: time, ground level and water stage at each output station's cell.
void write_station_records(Model& model, double t_units) {
  static const recordio::Layout kStation(recordio::output_layouts::station_record);
  const ModelArrays& a = model.a;
  const double h_min = model.rc.minimum_depth;
  for (int s = 1; s <= model.rc.station_output_count; ++s) {
    const int I = a.IA(s);
    const int J = a.IB(s);
    const double stage = a.depth_after_sweep(I, J) + a.Z(I, J) - h_min;
    if (!model.records.field_overflow_warned && !fits_fixed(stage, 10, 5)) {
      const std::string& name = a.station_name(s);
      warn_field_overflow(model, name.substr(0, name.find_last_not_of(' ') + 1),
                          "station " + std::to_string(s) + " (cell I = " + std::to_string(I) +
                              ", J = " + std::to_string(J) + ")",
                          "the water level", stage, 10, 5);
    }
    recordio::write(a.station_unit(s), kStation, t_units, a.Z(I, J), stage);
  }
}

// The end of the current step in whole seconds, and in time units.
struct OutputTimes {
  StepTimes times;
  int t_sec;
  double t_units;
};

OutputTimes output_times(const Model& model) {
  const RunControl& rc = model.rc;
  const StepTimes times = compute_step_times(rc, model.driver.step, model.driver.initial_time_step);
  const int t_sec = truncate_to_int(times.now);
  return {times, t_sec, t_sec / rc.seconds_per_time_unit};
}

}  // namespace

bool snapshot_due(const Model& model) {
  const double t_units = output_times(model).t_units;
  for (int k = 1; k <= model.rc.snapshot_count; ++k) {
    if (t_units == model.a.snapshot_time(k)) return true;
  }
  return false;
}

void write_step_outputs(Model& model) {
  const RunControl& rc = model.rc;
  const auto [times, t_sec, t_units] = output_times(model);

  // Equal snapshot times give two snapshots of the same step.
  for (int k = 1; k <= rc.snapshot_count; ++k) {
    if (t_units == model.a.snapshot_time(k)) write_snapshot(model, k, t_sec, t_units);
  }

  if (!is_report_time(times.now, rc.report_interval)) return;
  write_volume_balance(model, t_units);
  record_closed_balance(model, times.now);
  check_time_step(model, model.driver.step);
  if (is_report_time(t_sec, rc.report_interval)) write_station_records(model, t_units);
}

}  // namespace sheetflow
