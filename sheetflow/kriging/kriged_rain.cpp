#include "sheetflow/kriging/kriged_rain.h"

#include "sheetflow/domain_cells.h"
#include "sheetflow/kriging/kriging_weights.h"

namespace sheetflow {
namespace {

// Model metres to geographic degrees and back, about the reference point
// (250000 m, 2572000 m) = (121.0 E, 23.25 N).
double x_to_longitude(double x) { return (x - 250000.0) / 101940.0 + 121.0; }
double y_to_latitude(double y) { return (y - 2572000.0) / 110520.0 + 23.25; }
double longitude_to_x(double lon) { return (lon - 121.0) * 101940.0 + 250000.0; }
double latitude_to_y(double lat) { return (lat - 23.25) * 110520.0 + 2572000.0; }

void cells_to_degrees(const RunControl& rc, ModelArrays& a) {
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      a.x(I, J) = x_to_longitude(a.x(I, J));
      a.y(I, J) = y_to_latitude(a.y(I, J));
    }
  }
}

void cells_to_metres(const RunControl& rc, ModelArrays& a) {
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      a.x(I, J) = longitude_to_x(a.x(I, J));
      a.y(I, J) = latitude_to_y(a.y(I, J));
    }
  }
}

// The gauges as the kriging takes them; gauges given by cell index are converted to
// degrees first (in the model arrays too), others are in degrees already.
RainGauges gauges_in_degrees(const RunControl& rc, ModelArrays& a) {
  const int n = rc.station_flag;
  if (rc.station_index_flag == 1) {
    for (int k = 1; k <= n; ++k) {
      a.station_x(k) = x_to_longitude(a.station_x(k));
      a.station_y(k) = y_to_latitude(a.station_y(k));
    }
  }
  RainGauges gauges;
  gauges.lon.resize(1, n);
  gauges.lat.resize(1, n);
  gauges.total.resize(1, n);
  for (int k = 1; k <= n; ++k) {
    double total = 0.0;
    for (int t = 0; t <= rc.series_intervals; ++t) total = total + a.station_series(t, k);
    a.station_total(k) = total;
    gauges.lon(k) = a.station_x(k);
    gauges.lat(k) = a.station_y(k);
    gauges.total(k) = total;
  }
  return gauges;
}

// rain_grid(I, J, t) = rain_factor * sum over gauges of alaba(I, J, k) * series(t, k).
void weight_gauge_series(const RunControl& rc, ModelArrays& a) {
  const int n = rc.station_flag;
  for_each_domain_cell(rc, a, [&](int I, int J) {
    for (int t = 0; t <= rc.series_intervals; ++t) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum = sum + a.alaba(I, J, k) * a.station_series(t, k);
      a.rain_grid(I, J, t) = rc.rain_factor * sum;
    }
  });
}

// Takes the loss L(t) = m + fp(t) off each cell's rainfall; a cell whose rainfall is below
// the loss loses all of it. HSUM gathers the volume lost, in m3.
void take_off_losses(const RunControl& rc, ModelArrays& a, double m, double& HSUM) {
  const double A = rc.cell_dy * rc.cell_dx;
  for_each_domain_cell(rc, a, [&](int I, int J) {
    for (int t = 0; t <= rc.series_intervals; ++t) {
      const double r = a.rain_grid(I, J, t);
      const double L = m + a.fp(t);
      if (L <= r) {
        a.rain_grid(I, J, t) = r - a.fp(t) - m;
        HSUM = HSUM + L / 1000.0 * A;
      } else {
        a.rain_grid(I, J, t) = 0.0;
        HSUM = HSUM + r / 1000.0 * A;
      }
    }
  });
}

}  // namespace

void build_kriged_rain(Model& model, double constant_loss, double& HSUM) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  cells_to_degrees(rc, a);
  KrigingInputs in;
  in.NX = rc.ncols;
  in.NY = rc.nrows;
  in.kriging_switch = rc.kriging_switch;
  in.variogram_parameter = rc.variogram_parameter;
  in.gauges = gauges_in_degrees(rc, a);
  in.cell_lon = &a.x;
  in.cell_lat = &a.y;
  compute_kriging_weights(in, a.alaba);
  weight_gauge_series(rc, a);
  cells_to_metres(rc, a);
  take_off_losses(rc, a, constant_loss, HSUM);
}

}  // namespace sheetflow
