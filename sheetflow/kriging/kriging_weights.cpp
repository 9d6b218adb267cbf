#include "sheetflow/kriging/kriging_weights.h"

#include <cmath>
#include <string>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"
#include "sheetflow/kriging/gauge_distance.h"
#include "sheetflow/kriging/kriging_system.h"
#include "sheetflow/kriging/variogram_fit.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

using recordio::kConsole;

constexpr int kKrigingStopCode = 2000;
// A cell whose weights sum to more than this in magnitude is fitted again, at most
// kMaxCellFits times in all; the last result stands.
constexpr double kWeightSumLimit = 1.1;
constexpr int kMaxCellFits = 10;

const recordio::Layout& cache_header_layout() {
  static const recordio::Layout kLayout("(3I6)");
  return kLayout;
}
const recordio::Layout& cache_weights_layout() {
  static const recordio::Layout kLayout("(100F10.6)");
  return kLayout;
}

// Reads the weights of every cell from the cache; its header must match the grid and the
// gauge count.
void read_cached_weights(const KrigingInputs& in, recordio::Grid3<double>& alaba) {
  // "Kriging gauge count or grid size is wrong, please recompute", in Big5.
  static const char kMismatchMessage[] =
      "\xac\x5f\xa7\x51\xa8\xca\xab\x42\xb6\x71\xaf\xb8\xbc\xc6\xa5\xd8\xa9\xce\xba\xf4\xae\xe6"
      "\xbc\xc6\xa5\xd8\xa4\xa3\xb9\xef\xa1\x41\xbd\xd0\xad\xab\xb7\x73\xad\x70\xba\xe2";
  static const recordio::Layout kMessage("(A80)");
  const int n = in.gauges.count();
  int nx = 0, ny = 0, nn = 0;
  recordio::read(kKrigingCacheUnit, cache_header_layout(), nx, ny, nn);
  if (nx != in.NX || ny != in.NY || nn != n) {
    recordio::write(kConsole, kMessage, std::string(kMismatchMessage));
    throw recordio::StopRun(
        kKrigingStopCode,
        "the kriging weight cache \"alabatemp\" holds " + std::to_string(nx) + " x " +
            std::to_string(ny) + " cells and " + std::to_string(nn) + " gauges, this run has " +
            std::to_string(in.NX) + " x " + std::to_string(in.NY) + " and " + std::to_string(n) +
            "; set kriging_switch (record R5) to compute new weights");
  }
  // A run whose variogram fit failed writes NaN weights and succeeds: the cache holds what
  // that run used, so it is read back as written, and the user is told once.
  recordio::accept_non_finite_reals(kKrigingCacheUnit);
  Array1<double> weights(1, n);
  long first_bad_record = 0;
  int bad_I = 0, bad_J = 0;
  for (int I = 1; I <= in.NX; ++I) {
    for (int J = 1; J <= in.NY; ++J) {
      recordio::read(kKrigingCacheUnit, cache_weights_layout(), weights.all());
      for (int k = 1; k <= n; ++k) {
        alaba(I, J, k) = weights(k);
        if (first_bad_record == 0 && !std::isfinite(weights(k))) {
          first_bad_record = recordio::record_number(kKrigingCacheUnit);
          bad_I = I;
          bad_J = J;
        }
      }
    }
  }
  if (first_bad_record != 0) {
    recordio::warn("the kriging weights cached in \"alabatemp\" are not finite (the first at record " +
                   std::to_string(first_bad_record) + ", cell I = " + std::to_string(bad_I) +
                   ", J = " + std::to_string(bad_J) +
                   "): the run that wrote them had a failed variogram fit, and the kriged rain "
                   "of those cells is not a number; set kriging_switch (record R5) to compute "
                   "new weights");
  }
}

// Kilometres between every two gauges, the same for every cell.
SquareMatrix gauge_distances(const RainGauges& gauges) {
  const int n = gauges.count();
  SquareMatrix D(1, n, 1, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      D(i, j) = distance_km(gauges.lon(i), gauges.lat(i), gauges.lon(j), gauges.lat(j));
    }
  }
  return D;
}

// The weights of one cell and what the report shows of them.
struct CellWeights {
  double sum = 0.0;       // s, sum of the gauge weights
  double estimate = 0.0;  // weighted sum of the gauge totals
};

CellWeights summarise_weights(const RainGauges& gauges, const Array1<double>& weights) {
  CellWeights cell;
  for (int k = 1; k <= gauges.count(); ++k) cell.sum = cell.sum + weights(k);
  for (int k = 1; k <= gauges.count(); ++k) {
    cell.estimate = cell.estimate + weights(k) * gauges.total(k);
  }
  return cell;
}

void write_cell_report(int I, int J, double x0, double y0, const Array1<double>& weights,
                       const CellWeights& cell) {
  static const recordio::Layout kCount("(I4)");
  static const recordio::Layout kWeight("(3I6, F10.6)");
  static const recordio::Layout kSummary(
      "(1X, 2F12.5, 'cigema alaba(i)= ', F10.4, 'estimated value= ', F10.5)");
  const int n = weights.size() - 1;
  recordio::write(kKrigingReportUnit, kCount, n);
  for (int k = 1; k <= n; ++k) recordio::write(kKrigingReportUnit, kWeight, I, J, k, weights(k));
  recordio::write(kKrigingReportUnit, kSummary, x0, y0, cell.sum, cell.estimate);
}

// Fits the variogram and solves the cell's system, again while the weights sum to more
// than 1.1 in magnitude (the dialogue is repeated each time), at most ten times.
CellWeights krige_cell(const KrigingInputs& in, double x0, double y0, const SquareMatrix& D,
                       GaugePairs& pairs, KrigingSystem& system, Array1<double>& cell_distance) {
  static const recordio::Layout kFitRecord("(3F15.3)");
  const RainGauges& gauges = in.gauges;
  const int n = gauges.count();
  CellWeights cell;
  for (int fit_no = 1; fit_no <= kMaxCellFits; ++fit_no) {
    VariogramFit fit = fit_variogram(gauges, pairs, in.variogram_parameter);
    recordio::write(kConsole, kFitRecord, fit.C, fit.Alpha, fit.sigma);
    // The covariance at distance 0 must not fall below half the variogram sill.
    if (fit.sigma * fit.sigma < fit.C / 2.0) fit.sigma = std::sqrt(fit.C / 2.0);
    for (int k = 1; k <= n; ++k) {
      cell_distance(k) = distance_km(x0, y0, gauges.lon(k), gauges.lat(k));
    }
    solve_kriging_system(fit, D, cell_distance, system);
    cell = summarise_weights(gauges, system.weights);
    if (!(std::fabs(cell.sum) > kWeightSumLimit)) break;
  }
  return cell;
}

// Computes the weights of every cell, writing the cache header, then the report lines and
// cache record of each cell.
void compute_all_weights(const KrigingInputs& in, recordio::Grid3<double>& alaba) {
  const int n = in.gauges.count();
  recordio::write(kKrigingCacheUnit, cache_header_layout(), in.NX, in.NY, n);
  const SquareMatrix D = gauge_distances(in.gauges);
  GaugePairs pairs;
  pairs.distance.resize(1, n * (n - 1) / 2);
  pairs.squared_difference.resize(1, n * (n - 1) / 2);
  KrigingSystem system(n);
  Array1<double> cell_distance(1, n);
  for (int I = 1; I <= in.NX; ++I) {
    for (int J = 1; J <= in.NY; ++J) {
      const double x0 = (*in.cell_lon)(I, J);
      const double y0 = (*in.cell_lat)(I, J);
      const CellWeights cell = krige_cell(in, x0, y0, D, pairs, system, cell_distance);
      write_cell_report(I, J, x0, y0, system.weights, cell);
      recordio::write(kKrigingCacheUnit, cache_weights_layout(), system.weights.slice(1, n));
      for (int k = 1; k <= n + 1; ++k) alaba(I, J, k) = system.weights(k);
    }
  }
}

}  // namespace

void compute_kriging_weights(const KrigingInputs& in, recordio::Grid3<double>& alaba) {
  const int n = in.gauges.count();
  recordio::open(kKrigingCacheUnit, "alabatemp", recordio::Status::kUnknown);
  recordio::open(kKrigingReportUnit, "alaba", recordio::Status::kUnknown);
  recordio::open(kKrigingScratchUnit, "tempout", recordio::Status::kUnknown);
  recordio::write_free(kConsole, "data no.=", n);
  if (n < 2) {
    recordio::write_free(kConsole, "Kriging needs at least two rain gauges; data no.=", n);
    throw recordio::StopRun(kKrigingStopCode,
                            "kriged rainfall needs at least two rain gauges, the manhole or "
                            "rainfall file gives " +
                                std::to_string(n) +
                                "; add gauges or use rain_mode 1 or 3 (nearest station)");
  }
  if (in.kriging_switch == 1) {
    read_cached_weights(in, alaba);
  } else {
    compute_all_weights(in, alaba);
  }
  recordio::close(kKrigingCacheUnit);
  recordio::close(kKrigingReportUnit);
  recordio::close(kKrigingScratchUnit);
}

}  // namespace sheetflow
