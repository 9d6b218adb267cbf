#include "sheetflow/solver/depth_check.h"

#include <algorithm>
#include <cmath>

namespace sheetflow {
namespace {

// Whether cells 1 .. ncols of row J hold a depth that is not finite. The whole row is read
// without an early exit, so the loop can be vectorised.
bool row_has_non_finite(const recordio::Grid2<double>& D, int ncols, int J) {
  const double* d = &D(1, J);
  bool found = false;
  for (int I = 0; I < ncols; ++I) found |= !std::isfinite(d[I]);
  return found;
}

}  // namespace

std::optional<CellIndex> first_non_finite_depth(const recordio::Grid2<double>& D, int ncols,
                                                int nrows, int threads) {
  if (ncols < 1) return std::nullopt;
  // The rows are shared among the threads; the lowest row with a non-finite depth is the
  // same whichever thread finds it.
  int first_row = nrows + 1;
#pragma omp parallel for num_threads(threads) schedule(static) reduction(min : first_row)
  for (int J = 1; J <= nrows; ++J) {
    if (row_has_non_finite(D, ncols, J)) first_row = std::min(first_row, J);
  }
  if (first_row > nrows) return std::nullopt;
  const double* d = &D(1, first_row);
  for (int I = 1; I <= ncols; ++I) {
    if (!std::isfinite(d[I - 1])) return CellIndex{I, first_row};
  }
  return std::nullopt;
}

}  // namespace sheetflow
