/*
 * Works out the rain lost to infiltration and takes it off the rain before the run. The loss is
 * either a curve over time, held in fp, or a constant averaged over the stations; the two exclude
 * each other, so later code can simply add them. Depending on rain_mode, the loss then goes to the
 * kriged rain or comes off the station series in place. The steps change model arrays as they go,
 * so their order matters and they are meant to run once.
 */
#include "sheetflow/setup/rain_losses.h"

#include <cmath>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/kriging/kriged_rain.h"
#include "sheetflow/setup/setup_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

// "Infiltration rate fp(" (Big5).
constexpr const char* kInfiltrationRate = "\xa4J\xba\xaf\xb2vfp(";

// Multiplies every pump discharge by the run-control factor (the set-up's last change).
void scale_pump_discharges(Model& model) {
  for (int p = 1; p <= model.rc.pump_flag; ++p) {
    model.a.pump_discharge(p) = model.a.pump_discharge(p) * model.rc.pump_discharge_factor;
  }
}

}  // namespace

// Each value is a weighted mean of the curve at the interval's start, 1800 s and 3600 s later:
// rates of 10, 8 and 6 give (10 + 16 + 6) * 0.25 = 8, times the factor.
void compute_infiltration_curve(Model& model) {
  const RunControl& rc = model.rc;
  const double fc = rc.infiltration_final_rate;
  const double f0 = rc.infiltration_initial_rate;
  const double k = rc.infiltration_decay;
  const double s = rc.infiltration_time_scale;
  // Horton's curve, tau in seconds.
  auto f = [&](double tau) { return fc + (f0 - fc) * std::exp(-k * tau); };
  for (int i = 0; i <= rc.series_intervals; ++i) {
    const double t = i;
    const double f1 = f(t * s);
    const double f2 = f(t * s + 1800);
    const double f3 = f(t * s + 3600);
    model.a.fp(i) = (f1 + 2 * f2 + f3) * 0.25 * rc.infiltration_factor;
    recordio::write_free(kCheckUnit, kInfiltrationRate, i, ")=", model.a.fp(i));
  }
}

// Returns the mean station value, or 0 when loss_option is 0 or there are no stations. With the
// option set, fp is zeroed so that the constant replaces the curve.
double constant_loss(Model& model) {
  const RunControl& rc = model.rc;
  if (rc.loss_option == 0.0) return 0.0;
  double m = 0.0;
  if (rc.station_flag != 0) {
    double sum = 0.0;
    for (int k = 1; k <= rc.station_flag; ++k) sum = sum + model.a.station_value(k);
    m = sum / rc.station_flag;
  }
  for (int i = 0; i <= rc.series_intervals; ++i) model.a.fp(i) = 0.0;
  return m;
}

double take_station_losses(Model& model, double m) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double A = rc.cell_dy * rc.cell_dx;
  const int NT = rc.series_intervals;
  double HSUM = 0.0;
  // The volume first, on the series as read: a cell loses the whole rain when it is below
  // the loss.
  for_each_domain_cell(rc, a, [&](int I, int J) {
    const int station = a.cell_station(I, J);
    // A cell that no station owns (no station in the file) has no rain to lose.
    if (station < 1 || station > rc.station_count) return;
    for (int t = 0; t <= NT; ++t) {
      const double L = m + a.fp(t);
      const double rain = a.station_series(t, station);
      // Depth in millimetres over the cell area gives cubic metres: a loss of 2 on a rain of 5
      // over 1600 m2 adds 3.2, but on a rain of 1 it adds 1.6.
      HSUM = HSUM + (L <= rain ? L : rain) / 1000 * A;
    }
  });
  // Overwrites the series, so a station listed twice would lose the rain twice.
  for (int k = 1; k <= rc.station_flag; ++k) {
    const int n = a.station_number(k);
    for (int t = 0; t <= NT; ++t) {
      const double L = m + a.fp(t);
      const double rain = a.station_series(t, n);
      a.station_series(t, n) = L <= rain ? rain - a.fp(t) - m : 0.0;
    }
  }
  return HSUM;
}

void build_rain_after_losses(Model& model) {
  static const recordio::Layout kVolume("(' INFILRATION VOLUME(m^3) HSUM := ', F15.4)");
  const int mode = model.rc.rain_mode;
  // Must come before constant_loss, which may clear fp; the check file shows the curve either way.
  compute_infiltration_curve(model);
  const double m = constant_loss(model);
  double HSUM = 0.0;
  if (mode == 2 || mode == 4) build_kriged_rain(model, m, HSUM);
  if (mode == 1 || mode == 3) HSUM = take_station_losses(model, m);
  recordio::write(recordio::kConsole, kVolume, HSUM);
  scale_pump_discharges(model);
  recordio::close(kStationFileUnit);
}

}  // namespace sheetflow
