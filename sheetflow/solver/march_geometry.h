// The cells, faces and directions of the march: a cell and its doubled-index faces, the
// lengths and values along and across the march, and the fluxes of a cell by side.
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

// Of two values for the x and the y direction, the one along the march and the one across.
template <SweepAxis A>
double along(double x_value, double y_value) {
  return A == SweepAxis::x ? x_value : y_value;
}
template <SweepAxis A>
double across(double x_value, double y_value) {
  return A == SweepAxis::x ? y_value : x_value;
}

template <SweepAxis A>
double along_length(const SweepContext& c) {
  return along<A>(c.cell_dx, c.cell_dy);
}
template <SweepAxis A>
double across_length(const SweepContext& c) {
  return across<A>(c.cell_dx, c.cell_dy);
}

// First or last cell of the run across the march that contains the cell.
template <SweepAxis A>
bool first_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.first_in_column_run : o.first_in_row_run;
}
template <SweepAxis A>
bool last_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.last_in_column_run : o.last_in_row_run;
}

// Depth a cell is left with when the face ahead is wet but every other face of the pair is
// dry: minimum_depth in the x sweep, 0 in the y sweep.
template <SweepAxis A>
double isolated_depth(const SweepContext& c) {
  return A == SweepAxis::x ? c.minimum_depth : 0.0;
}

// The four fluxes of a cell from those of its sides along and across the march.
template <SweepAxis A>
CellFluxes by_side(double back, double forward, double low, double high) {
  if constexpr (A == SweepAxis::x) return {back, forward, low, high};
  return {low, high, back, forward};
}

}  // namespace sheetflow::solver_detail
