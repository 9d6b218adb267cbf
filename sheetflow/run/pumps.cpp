/*
 * Takes pump discharge out of the lateral inflow of each pump's cell and logs the first start and
 * the failure of a pump. It must run after rain and point inflows are in place, since station rain
 * overwrites the inflow, and before the inflow is summed, so that the total is net of pumping.
 * Pump state and discharge persist in the model between steps.
 */
#include "sheetflow/run/pumps.h"

#include "recordio/recordio.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

// The value pump_state takes once the pump has been reported working.
constexpr double kPumpWorking = 7.0;

// Each log entry: a blank record, the depth and stage record, the pump and time record.
void write_pump_log(int unit, const recordio::Layout& stage_layout, int p, double h, double w,
                    double t_now) {
  static const recordio::Layout kSpacer("(2X)");
  static const recordio::Layout kPumpTime("(1X, 'PUMS(', I5, ')', 2X, '  T=', F10.2, '   HR')");
  const double hours = t_now / 3600.0;
  recordio::write(unit, kSpacer);
  recordio::write(unit, stage_layout, h, w);
  recordio::write(unit, kPumpTime, p, hours);
}

void log_pump_start(int p, double h, double w, double t_now) {
  static const recordio::Layout kStart("(1X, 'PUMPING working', 3X, 'DEPTH=', 2F15.2)");
  write_pump_log(kPumpStartUnit, kStart, p, h, w, t_now);
}

void log_pump_failure(int p, double h, double w, double t_now) {
  static const recordio::Layout kFailure(
      "(1X, 'PUMPING FAILURE', 3X, 'DEPTH=', F15.2, 'water stage=', F15.2)");
  write_pump_log(kPumpFailureUnit, kFailure, p, h, w, t_now);
}

}  // namespace

void run_pumps(Model& model, const StepTimes& times) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int s = model.driver.step;
  const double dt = rc.time_step;
  const double elapsed = dt * s;
  const double spu = rc.seconds_per_time_unit;
  const double A = rc.cell_dx * rc.cell_dy;

  for (int p = 1; p <= rc.pump_flag; ++p) {
    const int I = a.npum(p, 1);
    const int J = a.npum(p, 2);
    const double h = a.depth_after_sweep(I, J);
    const double w = h + a.Z(I, J);

    // Start times are in time units and are scaled to seconds. All three start tests are repeated
    // at each step, so a pump pauses whenever the stage drops below its start stage.
    if (elapsed < spu * a.pump_start_time(p)) continue;
    if (s < rc.pump_start_step) continue;
    if (w < a.pump_start_stage(p)) continue;

    if (a.pump_state(p) != kPumpWorking) {
      log_pump_start(p, h, w, times.now);
      a.pump_state(p) = kPumpWorking;
    }
    // Zeroing the discharge makes the failure permanent and, through the first test, logs it only
    // once.
    if (a.pump_discharge(p) != 0.0 &&
        (elapsed >= spu * a.pump_failure_time(p) || w > a.pump_failure_stage(p))) {
      a.pump_discharge(p) = 0.0;
      log_pump_failure(p, h, w, times.now);
    }

    // Remove the pumped rate only while the wet cell keeps water over the step.
    const double Q = a.pump_discharge(p);
    // With no inflow, h = 0.01, dt = 10 and Q / A = 0.002, the sum is -0.01 and the pump takes
    // nothing this step. A later pump on the same cell sees the inflow already lowered by this
    // one.
    if (dt * (a.lateral_inflow(I, J) - Q / A) + h > 0.0 && h > 0.0) {
      a.lateral_inflow(I, J) -= Q / A;
      model.driver.pumped_volume += dt * Q;
    }
  }
}

}  // namespace sheetflow
