// Records R1 to R9 of the run-control file: the values every later routine reads. Each data
// record follows a free label line, which the leading "/" of its layout skips.
#include <cstdio>
#include <string>

#include "recordio/input_layouts.h"
#include "recordio/warnings.h"
#include "recordio/message_text.h"
#include "sheetflow/check_file.h"
#include "sheetflow/run/entry_steps.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// Manning roughness used when the run-control file gives none (a 32-bit 0.1 widened).
constexpr double kFallbackXman = 0.10000000149011612;

// Codes run from the longest unit to the shortest, so code 1 gives 3600 seconds; a code outside 0
// to 3 throws instead of falling back to a default.
double seconds_per_unit(int time_unit_code) {
  switch (time_unit_code) {
    case 0:
      return 86400.0;
    case 1:
      return 3600.0;
    case 2:
      return 60.0;
    case 3:
      return 1.0;
    default:
      break;
  }
  // Every time of the run would be meaningless without the factor.
  throw recordio::FatalError(
      "run-control file " + recordio::record_place(kRunControlUnit) +
      ": time_unit_code must be 0 (day), 1 (hour), 2 (minute) or 3 (second), got " +
      recordio::quote_input(std::to_string(time_unit_code)));
}

}  // namespace

// The records are consumed in sequence from one unit, so the reads must stay in file order: moving
// one would parse another record's text with the wrong layout. The layouts are static and so are
// built only on the first call.
void read_run_control_header(RunControl& rc) {
  static const Layout kR1(recordio::input_layouts::run_control_R1);
  static const Layout kR2(recordio::input_layouts::run_control_R2);
  // The echo has its own precision: time_step prints with one decimal and the values after it with
  // three, so a time_step of 0.04 shows as 0.0 in the check file.
  static const Layout kR2Echo("(/, A2, F6.1, 9F8.3)");
  static const Layout kR3(recordio::input_layouts::run_control_R3);
  static const Layout kR4(recordio::input_layouts::run_control_R4);
  static const Layout kR5(recordio::input_layouts::run_control_R5);
  static const Layout kR6(recordio::input_layouts::run_control_R6);
  static const Layout kR7(recordio::input_layouts::run_control_R7);
  static const Layout kR8(recordio::input_layouts::run_control_R8);
  static const Layout kR9(recordio::input_layouts::run_control_R9);
  // F8.6 leaves one digit before the point, so an infiltration_decay of 10 or more echoes as
  // asterisks.
  static const Layout kR9Echo("(/, A2, F6.2, F8.2, F8.6, 6F8.1)");
  const int unit = kRunControlUnit;
  std::string tag(2, ' ');

  read_titles(unit);
  read_echoed(unit, kR1, tag, rc.interpolation_order, rc.snapshot_count,
              rc.station_output_count);
  read_echoed_as(unit, kR2, kR2Echo, tag, rc.time_step, rc.theta, rc.report_interval,
                 rc.minimum_depth, rc.structure_weight, rc.flow_limit);
  read_echoed(unit, kR3, tag, rc.cover_fraction_switch, rc.time_unit_code,
              rc.control_grid_switch, rc.boundary_code);
  // Needs time_unit_code from R3, just read; a bad code stops the run here, before R4 is read.
  rc.seconds_per_time_unit = seconds_per_unit(rc.time_unit_code);
  read_echoed(unit, kR4, tag, rc.rain_factor, rc.dike_coefficient, rc.variogram_parameter,
              rc.loss_option, rc.wet_threshold);
  // grid_variant decides which cell-size record read_grid_header expects, so this header has to be
  // read before the grid file's.
  read_echoed(unit, kR5, tag, rc.grid_variant, rc.rain_mode, rc.output_mode,
              rc.roughness_switch, rc.kriging_switch, rc.station_index_flag,
              rc.coordinate_switch, rc.source_switch);

  // R6 is read and echoed in two separate calls, because default_xman may be replaced in between.
  recordio::read(unit, kR6, tag, rc.default_xman, rc.series_intervals, rc.start_time,
                 rc.end_time, rc.slope_limit, rc.ground_level_limit);
  // Zero and negative values are not fatal: a value of -1 is named in the warning, then the run
  // goes on with 0.1.
  if (rc.default_xman <= 0.0) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", rc.default_xman);
    recordio::warn("default_xman \"" + std::string(value) +
                   "\" of the run-control file (record R6) is not a Manning roughness above "
                   "zero; 0.1 is used in its place");
    rc.default_xman = kFallbackXman;
  }
  // Echoed after the replacement, so the check file shows the roughness the run uses, while the
  // warning keeps the one given.
  recordio::write(kCheckUnit, kR6, tag, rc.default_xman, rc.series_intervals, rc.start_time,
                  rc.end_time, rc.slope_limit, rc.ground_level_limit);

  read_echoed(unit, kR7, tag, rc.station_record_variant, rc.river_grid_switch,
              rc.inner_boundary_switch);
  read_echoed(unit, kR8, tag, rc.pump_start_step, rc.pump_count, rc.solver_index_limit,
              rc.pump_discharge_factor);
  // The flag is the loop count; the count stays at least 1 as an array length.
  rc.pump_flag = rc.pump_count;
  // Must follow the copy into pump_flag: a count of 0 leaves pump_flag 0 and pump_count 1, while 3
  // leaves both at 3.
  if (rc.pump_count == 0) rc.pump_count = 1;
  read_echoed_as(unit, kR9, kR9Echo, tag, rc.infiltration_final_rate,
                 rc.infiltration_initial_rate, rc.infiltration_decay,
                 rc.infiltration_time_scale, rc.infiltration_factor);
}

}  // namespace sheetflow
