// The cells, faces and directions of the march: a cell and its doubled-index faces, the ends
// of the runs across the march, and the fluxes of a cell by side.
#pragma once

#include <cstddef>

#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

struct Cell {
  int i, j;
};

template <Side S>
Cell neighbour(Cell c) {
  return {c.i + SideOf<S>::di, c.j + SideOf<S>::dj};
}

// Doubled index of side S of a cell.
template <Side S>
struct Face {
  explicit Face(Cell c) : i(2 * c.i + SideOf<S>::di), j(2 * c.j + SideOf<S>::dj) {}
  int i, j;
};

// First or last cell of the run across the march that contains the cell.
template <SweepAxis A>
bool first_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.first_in_column_run : o.first_in_row_run;
}
template <SweepAxis A>
bool last_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.last_in_column_run : o.last_in_row_run;
}

// The four fluxes of a cell from those of its sides along and across the march.
template <SweepAxis A>
CellFluxes by_side(double back, double forward, double low, double high) {
  if constexpr (A == SweepAxis::x) return {back, forward, low, high};
  return {low, high, back, forward};
}

}  // namespace sheetflow::solver_detail
