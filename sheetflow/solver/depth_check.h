// The stability check of a step: a depth that is not finite after the sweeps means the run
// has blown up and every later value would be noise.
#pragma once

#include <optional>

#include "recordio/grid.h"

namespace sheetflow {

// A cell of the model grid, I along the rows, J along the columns.
struct CellIndex {
  int I = 0;
  int J = 0;
};

// The first real cell (J = 1 .. nrows outer, I = 1 .. ncols inner) whose depth D is NaN or
// infinite, or nothing when every depth is finite. One read-only pass over D, its rows shared
// among `threads` threads.
std::optional<CellIndex> first_non_finite_depth(const recordio::Grid2<double>& D, int ncols,
                                                int nrows, int threads = 1);

}  // namespace sheetflow
