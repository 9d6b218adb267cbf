// The ordinary-kriging system of one cell: covariances of the fitted variogram between the
// gauges and from the cell to each gauge, bordered by the unbiasedness condition, solved
// through its inverse.
#pragma once

#include "sheetflow/kriging/matrix_inversion.h"
#include "sheetflow/kriging/variogram_types.h"

namespace sheetflow {

// K(d) = sigma^2 - (C / 2) (1 - exp(-Alpha d)); K(0) = sigma^2.
double covariance(const VariogramFit& fit, double d);

// Work storage of the solve, sized once for n gauges.
struct KrigingSystem {
  explicit KrigingSystem(int n)
      : matrix(1, n + 1, 1, n + 1), rhs(1, n + 1), weights(1, n + 1) {}
  SquareMatrix matrix;     // (n + 1) x (n + 1), by columns
  Array1<double> rhs;      // right-hand side, 1 .. n + 1
  Array1<double> weights;  // gauge weights 1 .. n, Lagrange multiplier n + 1
};

// Builds the system of n + 1 equations with the last one (sum of weights = 1) moved to the
// top, so that the first pivot is 1, inverts it without pivoting and leaves the solution in
// `system.weights`. `gauge_distance` holds the km between gauges i and j, `cell_distance`
// the km from the cell to each gauge.
void solve_kriging_system(const VariogramFit& fit, const SquareMatrix& gauge_distance,
                          const Array1<double>& cell_distance, KrigingSystem& system);

}  // namespace sheetflow
