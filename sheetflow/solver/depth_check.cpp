#include "sheetflow/solver/depth_check.h"

#include <cmath>

namespace sheetflow {

std::optional<CellIndex> first_non_finite_depth(const recordio::Grid2<double>& D, int ncols,
                                                int nrows) {
  if (ncols < 1) return std::nullopt;
  for (int J = 1; J <= nrows; ++J) {
    const double* d = &D(1, J);
    for (int I = 1; I <= ncols; ++I) {
      if (!std::isfinite(d[I - 1])) return CellIndex{I, J};
    }
  }
  return std::nullopt;
}

}  // namespace sheetflow
