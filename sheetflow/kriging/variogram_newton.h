// Newton-type fit of C and Alpha of the exponential variogram C (1 - exp(-Alpha h)) to the
// data variances of the distance intervals, by least squares on the interval values.
#pragma once

#include <array>

#include "sheetflow/kriging/matrix_inversion.h"
#include "sheetflow/kriging/variogram_types.h"

namespace sheetflow {

// The least-squares objective at (C, Alpha), its right-hand vector G and the 2 x 2 step
// matrix M (by rows: (-sum e^2, sum q), (-sum e^2 h, sum q h)).
struct NewtonObjective {
  double value = 0.0;
  std::array<double, 2> G{};
  SquareMatrix M{1, 2, 1, 2};
};

NewtonObjective evaluate_objective(double C, double Alpha, const VariogramIntervals& intervals);

// The step delta solving M delta = G, through the inverse of M by full pivoting. A singular
// M leaves the inversion part-way and the step is taken from what it left.
std::array<double, 2> solve_newton_step(SquareMatrix M, const std::array<double, 2>& G);

struct NewtonOutcome {
  bool converged = false;
  double C = 0.0;
  double Alpha = 0.0;
};

// At most 40 iterations from C = geometric mean of the upper half of the interval variances
// and Alpha = `variogram_parameter`. Writes one console line per iteration; asks the user
// whether to go on when the objective grows. Fails on an objective above 1.0e15 or after
// 40 iterations without convergence.
NewtonOutcome run_newton_iteration(const VariogramIntervals& intervals,
                                   double variogram_parameter);

}  // namespace sheetflow
