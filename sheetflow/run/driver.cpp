#include "sheetflow/run/driver.h"

#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "sheetflow/checkpoint/run_checkpoints.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/run/boundary_flows.h"
#include "sheetflow/run/end_of_run.h"
#include "sheetflow/run/forcing.h"
#include "sheetflow/run/maxima.h"
#include "sheetflow/run/outputs.h"
#include "sheetflow/run/progress.h"
#include "sheetflow/run/run_clock.h"
#include "sheetflow/run/run_warnings.h"
#include "sheetflow/run/step_times.h"
#include "sheetflow/run/thread_count.h"
#include "sheetflow/run/time_step_check.h"
#include "sheetflow/run/volume_balance.h"
#include "sheetflow/setup/setup.h"
#include "sheetflow/solver/depth_check.h"
#include "sheetflow/solver/sweeps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// Station s's series value at index t, or 0 for a station or index outside the table.
double station_value_or_zero(const Grid2<double>& series, int t, int s) {
  if (t < series.lo1() || t > series.hi1() || s < series.lo2() || s > series.hi2()) return 0.0;
  return series(t, s);
}

// A step number from a time in seconds over the step length, truncated toward zero.
int step_number(double seconds, double initial_time_step, const char* which) {
  const double steps = seconds / initial_time_step;
  if (!(std::fabs(steps) < 2147483647.0)) {
    throw recordio::FatalError("the step range cannot be formed: " + std::string(which) + " is " +
                               std::to_string(seconds) + " s with a time_step of " +
                               std::to_string(initial_time_step) + " s, got \"" +
                               std::to_string(steps) + "\" steps");
  }
  return static_cast<int>(steps);
}

void close_output_files(const Model& model) {
  for (int unit : {kCheckUnit, kPeakDepthUnit, kTmaxiUnit, kFrontTimeUnit, kPumpStartUnit,
                   kPumpFailureUnit, kVolumeUnit}) {
    recordio::close(unit);
  }
  for (int s = 1; s <= model.rc.station_output_count; ++s) {
    recordio::close(model.a.station_unit(s));
  }
}

// Ends the run when a depth has become NaN or infinite: the step's outputs would carry it
// into every file. The files written so far stay as they are.
void stop_if_unstable(const Model& model, int step, int threads) {
  const auto cell = first_non_finite_depth(model.a.D, model.rc.ncols, model.rc.nrows, threads);
  if (!cell) return;
  throw recordio::ComputationFailure("the run became unstable at step " + std::to_string(step) +
                                     ": the depth of cell (" + std::to_string(cell->I) + ", " +
                                     std::to_string(cell->J) +
                                     ") is not finite; shorten the time step");
}

// The first layer of the kriged rain field that the steps after `step` read: the series
// index of the next step's start, which no later step goes below.
int rain_layer_after(const Model& model, int step) {
  const RunControl& rc = model.rc;
  const double next_start = simulated_start_of_step(rc, step + 1, model.driver.initial_time_step);
  return truncate_to_int(rc.series_index_scale * next_start / rc.seconds_per_time_unit);
}

void run_steps(Model& model, int first_step) {
  RunControl& rc = model.rc;
  DriverState& driver = model.driver;
  ModelArrays& a = model.a;
  const double initial_time_step = driver.initial_time_step;
  StepProgress progress(model, first_step);
  // A run without raster snapshots has no use for the raster buffer until its last step.
  release_idle_raster_buffer(model);
  // Cover, run lists and break records are fixed once the set-up is done.
  const SweepWorkspace sweep_tables = build_sweep_tables(model);
  const int threads = sweep_threads(model, sweep_tables);
  ForcingPlan forcing_plan = plan_forcing(model);
  // Checkpoint times up to the step a continued run starts from were taken before; in a new
  // run a time at or before its start is taken at the first step.
  const bool resumed = first_step > rc.first_step;
  RunCheckpoints checkpoints(
      model.options,
      resumed ? simulated_start_of_step(rc, first_step, initial_time_step) : -HUGE_VAL);
  BoundaryFlows flows(model, threads);
  VolumeBalanceSums& sums = model.records.balance;
  if (!resumed) {
    start_closed_balance(model);
    start_maxima(model);
    check_time_step(model, rc.first_step);
  } else if (model.options.maxima && !model.records.maxima.enabled) {
    // A checkpoint without maxima: they are tracked from here on.
    start_maxima(model);
  }
  for (int step = first_step; step <= rc.last_step; ++step) {
    driver.step = step;
    halve_time_step_if_due(rc, step, initial_time_step);
    apply_forcing(model, threads, forcing_plan);
    add_lateral_step(model, sums);
    flows.before_sweep(model);
    sweep_x(model, sweep_tables);
    flows.after_sweep(model, a.dike_value_x, sums);
    flows.before_sweep(model);
    sweep_y(model, sweep_tables);
    flows.after_sweep(model, a.dike_value_y, sums);
    stop_if_unstable(model, step, threads);
    if (model.records.maxima.enabled) {
      update_maxima(model, compute_step_times(rc, step, initial_time_step).now);
    }
    // The rain totals a forcing step may have left owed are added before a file holds them.
    if (snapshot_due(model)) settle_rain_totals(model, forcing_plan, threads);
    write_step_outputs(model);
    progress.tick(step);
    if (!checkpoints.active()) continue;
    const double t_end = simulated_end_of_step(rc, step, initial_time_step);
    if (!checkpoints.due(t_end)) continue;
    settle_rain_totals(model, forcing_plan, threads);
    checkpoints.write(model, t_end, rain_layer_after(model, step));
  }
  settle_rain_totals(model, forcing_plan, threads);
  progress.finish();
}

}  // namespace

void set_initial_values(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  DriverState& driver = model.driver;
  driver.initial_time_step = rc.time_step;
  driver.inflow_rate_total = 0.0;
  driver.inflow_volume = 0.0;
  driver.pumped_volume = 0.0;
  // The flood statistics are allocated only when snapshots are taken.
  a.flood_duration.fill(0.0);
  a.wet_start_time.fill(0.0);
  a.wet_state.fill(0);
  a.peak_depth.fill(0.0);
  for (int J = 0; J <= rc.nrows + 2; ++J) {
    for (int I = 0; I <= rc.ncols + 2; ++I) {
      a.depth_after_sweep(I, J) = rc.minimum_depth;
      a.depth_at_entry(I, J) = rc.minimum_depth;
      a.D(I, J) = rc.minimum_depth;
      a.lateral_inflow(I, J) = 0.0;
    }
  }
  for (int s = 1; s <= rc.station_flag; ++s) a.station_number(s) = 0;
}

double report_lateral_volume(Model& model) {
  static const Layout kVolumeLine("(' Lateral Flow VOLUME DIISUM := ', F15.4)");
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int NT = rc.series_intervals;
  const double A = rc.cell_dx * rc.cell_dy;
  double DIISUM = 0.0;

  a.rain_total.fill(0.0);
  switch (rc.rain_mode) {
    case 2:
    case 4:
      // Gridded rainfall, millimetres per series index.
      for_each_domain_cell(model, [&](int I, int J) {
        for (int t = 0; t <= NT; ++t) DIISUM += A * a.rain_grid(I, J, t) / 1000;
      });
      break;
    case 1:
    case 3:
      // Station rainfall over each station's cells; the scaling by rain_factor stays.
      for (int s = 1; s <= rc.station_flag; ++s) {
        for (int t = 0; t <= NT; ++t) {
          a.station_series(t, s) *= rc.rain_factor;
          recordio::write_free(kCheckUnit, "DII(", t, ",", s, ")=", a.station_series(t, s));
        }
      }
      for_each_domain_cell(model, [&](int I, int J) {
        const int s = a.cell_station(I, J);
        for (int t = 0; t <= NT; ++t) {
          DIISUM += A * station_value_or_zero(a.station_series, t, s) / 1000;
        }
      });
      break;
    case 0:
      // Point sources: each station's series enters at its own cell.
      if (rc.source_switch == 0) break;
      for (int s = 1; s <= rc.station_flag; ++s) {
        for (int t = 0; t <= NT; ++t) {
          a.station_series(t, s) *= rc.rain_factor;
          DIISUM += A * a.station_series(t, s) / 1000;
        }
      }
      break;
    default:
      break;
  }
  recordio::write(recordio::kConsole, kVolumeLine, DIISUM);
  return DIISUM;
}

void set_step_range(RunControl& rc, double initial_time_step) {
  const double seconds = rc.seconds_per_time_unit;
  // The dike series arrive from the set-up in seconds.
  rc.dike_window_start = rc.dike_window_start / seconds;
  rc.dike_window_end = rc.dike_window_end / seconds;
  double start = rc.start_time;
  double end = rc.end_time;
  if (rc.dike_flag != 0) {
    // On a tie the window gives the start and end_time the end.
    start = rc.start_time > rc.dike_window_start ? rc.start_time : rc.dike_window_start;
    end = rc.end_time <= rc.dike_window_end ? rc.end_time : rc.dike_window_end;
  }
  rc.first_step = step_number(start * seconds, initial_time_step, "the start");
  rc.last_step = step_number(end * seconds, initial_time_step, "the end");
  recordio::write_free(recordio::kConsole, rc.first_step, rc.last_step);
}

void halve_time_step_if_due(RunControl& rc, int step, double initial_time_step) {
  // The test uses the unhalved step length, so the step count stays as fixed before the loop.
  if (step * initial_time_step / rc.seconds_per_time_unit > rc.halving_time) {
    rc.time_step = initial_time_step * 0.5;
  }
}

void prepare_steps(Model& model) {
  set_initial_values(model);
  run_setup(model);
  recordio::write_free(recordio::kConsole, "INP subroutine finished !");
  warn_about_model_inputs(model);
  model.driver.DIISUM = report_lateral_volume(model);
  set_step_range(model.rc, model.driver.initial_time_step);
  warn_about_run_span(model);
}

void run_driver(Model& model, bool resumed) {
  // From here on options.threads holds the count the sweeps use: the count asked for, or
  // every core and then fewer while the machine is busy (threads waiting at the sweeps'
  // barriers spin, which costs far more than it gains when other processes hold the cores).
  const bool asked = model.options.threads > 0 || std::getenv(kThreadsVariable) != nullptr;
  model.options.threads = thread_count(model.options);
  if (!asked) omp_set_dynamic(1);
  if (resumed) {
    run_steps(model, model.driver.step + 1);
  } else {
    prepare_steps(model);
    run_steps(model, model.rc.first_step);
  }
  write_end_of_run_grids(model);
  write_maxima(model);
  close_output_files(model);
}

}  // namespace sheetflow
