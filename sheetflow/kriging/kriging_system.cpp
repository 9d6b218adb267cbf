/*
 * Turns a fitted variogram into one cell's weights: covariances fill the matrix and right-hand
 * side in the caller's storage, and the inverse times that side is the solution.
 */
#include "sheetflow/kriging/kriging_system.h"

#include <cmath>

namespace sheetflow {

double covariance(const VariogramFit& fit, double d) {
  // Falls towards sigma^2 - C/2 as d grows, so it stays non-negative only while sigma^2 is at
  // least C/2, which krige_cell ensures by raising sigma.
  return fit.sigma * fit.sigma - (fit.C / 2.0) * (1.0 - std::exp(-fit.Alpha * d));
}

void solve_kriging_system(const VariogramFit& fit, const SquareMatrix& gauge_distance,
                          const Array1<double>& cell_distance, KrigingSystem& system) {
  const int n = cell_distance.size();
  const int N = n + 1;
  SquareMatrix& A = system.matrix;
  Array1<double>& b = system.rhs;
  // Gauge equation i goes to row i + 1; the unbiasedness equation to row 1.
  for (int j = 1; j <= n; ++j) {
    A(1, j) = 1.0;
    for (int i = 1; i <= n; ++i) A(i + 1, j) = covariance(fit, gauge_distance(i, j));
  }
  A(1, N) = 0.0;
  for (int i = 1; i <= n; ++i) A(i + 1, N) = 1.0;
  b(1) = 1.0;
  for (int k = 1; k <= n; ++k) b(k + 1) = covariance(fit, cell_distance(k));

  // A now holds its inverse, so every entry must be filled again for the next cell.
  invert_without_pivoting(A, N);
  for (int i = 1; i <= N; ++i) {
    double w = 0.0;
    for (int k = 1; k <= N; ++k) w = w + A(i, k) * b(k);
    system.weights(i) = w;
  }
}

}  // namespace sheetflow
