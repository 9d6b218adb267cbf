// The second depth pass over a row run of plain cells, the cells side by side: each cell's
// depth comes from the start depths and the four velocities around it alone, so the
// compiler works on several cells at once with vector instructions. Each depth comes from the
// same operations in the same order as one cell at a time, so its bits are the same on any
// processor.
#pragma once

#include <cstddef>

#include "sheetflow/solver/sweep_constants.h"
#include "sheetflow/solver/vector_build.h"

namespace sheetflow::solver_detail {

// The arrays of the cell slots from the run's first cell on (see CellSlots): the depths at the
// start of the sweep, each cell's east face velocity (U) and north face velocity (V), the
// lateral inflow, and the depths to set.
struct PlainDepthRow {
  const double* h = nullptr;
  const double* U = nullptr;
  const double* V = nullptr;
  const double* r = nullptr;
  double* D = nullptr;
  std::ptrdiff_t row = 0;  // index step to the cell north
  int count = 0;
};

// D = h - tau [(FN - FS)/dy + (FE - FW)/dx - r] for every cell of the run, where each flux
// is the face depth theta h(low index) + (1 - theta) h(high index) times the face velocity.
void recompute_plain_row(const PlainDepthRow& run, const SweepConstants& formula,
                         VectorBuild build);

}  // namespace sheetflow::solver_detail
