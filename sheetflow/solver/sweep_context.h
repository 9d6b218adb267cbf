// What every step of a sweep reads: the sweep constants, the model
// arrays it works on, the direction it marches in, and the face-flux and depth formulas that
// both sweeps share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "sheetflow/model.h"
#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/flow_constants.h"
#include "sheetflow/solver/structure_state.h"
#include "sheetflow/solver/sweep_constants.h"
#include "sheetflow/solver/sweep_workspace.h"

namespace sheetflow::solver_detail {

using recordio::Array1;
using recordio::Grid2;

// The four sides of a cell, with the break-record face codes of the inflow descriptors.
enum class Side { west = 1, south = 2, east = 3, north = 4 };

template <Side S>
struct SideOf {
  static constexpr int di = S == Side::west ? -1 : S == Side::east ? 1 : 0;
  static constexpr int dj = S == Side::south ? -1 : S == Side::north ? 1 : 0;
  // East and north faces lie on the positive side of the cell.
  static constexpr bool positive = S == Side::east || S == Side::north;
  static constexpr bool x_face = S == Side::west || S == Side::east;
  static constexpr int code = static_cast<int>(S);
};

// The march direction and its cross direction as sides of a cell: the x sweep marches east
// along row runs with south/north across it, the y sweep north along column runs with
// west/east across it.
template <SweepAxis A>
struct Axis;
template <>
struct Axis<SweepAxis::x> {
  static constexpr Side back = Side::west, forward = Side::east;
  static constexpr Side low = Side::south, high = Side::north;
};
template <>
struct Axis<SweepAxis::y> {
  static constexpr Side back = Side::south, forward = Side::north;
  static constexpr Side low = Side::west, high = Side::east;
};

template <Side S>
bool own_fraction_towards(const CellOpenFractions& o) {
  if constexpr (S == Side::west) return o.own_west;
  if constexpr (S == Side::east) return o.own_east;
  if constexpr (S == Side::south) return o.own_south;
  return o.own_north;
}

// The arrays the hot loops read, as plain pointers. The cell arrays and the face slots share
// one shape, (ncols + 3) x (nrows + 3) from (0, 0), so one linear index n = i + row * j
// addresses cell (i, j) in all of them, and also its east face (slot n of U) and its north
// face (slot n of V); its west and south faces are the slots of its west and south
// neighbours.
struct CellSlots {
  std::ptrdiff_t row = 0;  // index step from a cell to the cell north of it
  const double* Z = nullptr;
  const double* xman = nullptr;
  const double* r = nullptr;  // lateral_inflow
  double* h = nullptr;        // depth_after_sweep
  double* D = nullptr;
  double* U = nullptr;
  double* V = nullptr;
  int* code_x = nullptr;
  int* code_y = nullptr;
  const CellOpenFractions* open = nullptr;
  const int* first_break = nullptr;
};

struct SweepContext {
  SweepContext(Model& model, const SweepConstants& constants, const Array1<double>& dike_value,
               const SweepWorkspace& ws);

  // The run-control values and what is worked out from them, once per sweep.
  const SweepConstants& constants;
  const int NDX1, NDY1, NV, NU;

  // Model arrays.
  const Grid2<double>& Z;
  const Grid2<double>& xman;
  const Grid2<double>& r;  // lateral_inflow
  Grid2<double>& depth_after_sweep;
  Grid2<double>& depth_at_entry;
  Grid2<double>& D;
  FacePlane<double>& U;
  FacePlane<double>& V;
  FaceCodes& face_code;
  const SparseFaceArray& face_coefficient;
  const std::array<SparseFaceArray, 4>& face_width;
  // Face level 1 is raised at a face with structures, whose value the sweep tables store.
  std::array<SparseFaceArray, 4>& face_level;
  const Grid2<int>& dike_table;
  const Array1<double>& dike_value;  // dike_value_x or dike_value_y
  // Row runs (NDX, NDXX), column runs (NDY, NDYY) and the interior faces of each in doubled
  // index (NVX, NVXX for column runs, NUY, NUYY for row runs).
  const Array1<int>& NDX;
  const Grid2<int>& NDXX;
  const Array1<int>& NDY;
  const Grid2<int>& NDYY;
  const Array1<int>& NVX;
  const Grid2<int>& NVXX;
  const Array1<int>& NUY;
  const Grid2<int>& NUYY;

  const SweepWorkspace& ws;
  const CellSlots cells;
  // Rows and columns of the cell arrays.
  const int array_rows, array_columns;
  // The deepest depth of a cell at rest, negative when the sweep may skip no cell
  // (resting_ground.h), and whether it does skip cells this time.
  const double rest_limit;
  const bool skips_resting_ground;
  // What is known of the ground at rest, and the cells this sweep visits.
  RestingGround& resting;
  // This thread's output storage of the structure formulas.
  StructureOutputs formulas;

  template <Side S>
  FacePlane<double>& velocity() {
    if constexpr (SideOf<S>::x_face) return U;
    return V;
  }
  // Structure codes of the faces of the kind of side S.
  template <Side S>
  FacePlane<int>& codes() {
    if constexpr (SideOf<S>::x_face) return face_code.x;
    return face_code.y;
  }

  // Linear index of cell (i, j) in the cell slots.
  std::ptrdiff_t index(int i, int j) const { return i + cells.row * j; }
  // Slot of the face at doubled index (fi, fj).
  std::ptrdiff_t face_index(int fi, int fj) const { return index(fi >> 1, fj >> 1); }
  // Index step from a cell to its neighbour on side S.
  template <Side S>
  std::ptrdiff_t step() const {
    return SideOf<S>::di + SideOf<S>::dj * cells.row;
  }
  // Slot of the face on side S of cell n: the cell's own east and north faces, the west or
  // south neighbour's for the other two.
  template <Side S>
  std::ptrdiff_t face_of(std::ptrdiff_t n) const {
    if constexpr (SideOf<S>::positive) return n;
    return n + step<S>();
  }
  template <Side S>
  double* velocity_slots() const {
    if constexpr (SideOf<S>::x_face) return cells.U;
    return cells.V;
  }
  template <Side S>
  int* code_slots() const {
    if constexpr (SideOf<S>::x_face) return cells.code_x;
    return cells.code_y;
  }

  // Face depth carried from the two cells: theta weights the lower-index cell.
  double face_depth(double h_low_index, double h_high_index) const {
    return solver_detail::face_depth(constants.theta, h_low_index, h_high_index);
  }

  // Face depth on side S of cell n from the depths h.
  template <Side S>
  double side_depth(const double* h, std::ptrdiff_t n) const {
    const std::ptrdiff_t m = n + step<S>();
    if constexpr (SideOf<S>::positive) return face_depth(h[n], h[m]);
    return face_depth(h[m], h[n]);
  }

  // Square root of the receiving open fraction of a flow of depth x velocity `product`
  // through side S of cell n: the cell's own when the flow enters it, the neighbour's
  // (under the neighbour rule) when it leaves.
  template <Side S>
  double sqrt_receiving(std::ptrdiff_t n, double product) const {
    const CellOpenFractions& o = cells.open[n];
    const bool leaves = (product >= 0.0) == SideOf<S>::positive;
    if (!leaves || own_fraction_towards<S>(o)) return o.sqrt_p;
    return cells.open[n + step<S>()].sqrt_p;
  }

  // F = sqrt(receiving open fraction) x face depth x face velocity through side S of cell n.
  template <Side S>
  double face_flux(const double* h, std::ptrdiff_t n) const {
    const double hface = side_depth<S>(h, n);
    const double v = velocity_slots<S>()[face_of<S>(n)];
    return solver_detail::face_flux(sqrt_receiving<S>(n, hface * v), hface, v);
  }

  // The same through side S of a plain cell, whose receiving open fractions are all 1:
  // face depth x face velocity.
  template <Side S>
  double plain_face_flux(const double* h, std::ptrdiff_t n) const {
    return solver_detail::face_flux(1.0, side_depth<S>(h, n), velocity_slots<S>()[face_of<S>(n)]);
  }

  bool break_inflows_apply(int column) const { return column >= constants.solver_index_limit; }

  // The cells first .. last of row j (i from first to last) that this sweep visits.
  Span row_visit(int j, int first, int last) const {
    if (j < 0 || j >= array_rows) return {first, last};
    return {std::max(first, resting.row_from[j]), std::min(last, resting.row_to[j])};
  }
  // The cells first .. last of column i (j from first to last) that this sweep visits.
  Span column_visit(int i, int first, int last) const {
    if (i < 0 || i >= array_columns) return {first, last};
    return {std::max(first, resting.column_from[i]), std::min(last, resting.column_to[i])};
  }
};

// The cells first(k) .. last(k) of column run k (on column line(k)) that the sweep visits,
// widened to the rows that any run of k's block (of visit_column_blocks) visits, so that runs
// of a block that stand side by side over the same rows keep one span, as the block paths
// need.
template <class Line, class First, class Last>
Span block_column_visit(const SweepContext& c, int k, int count, Line line, First first,
                        Last last) {
  const int k0 = 1 + (k - 1) / kColumnBlock * kColumnBlock;
  const int k1 = std::min(count, k0 + kColumnBlock - 1);
  Span block = c.column_visit(line(k0), first(k0), last(k0));
  for (int m = k0 + 1; m <= k1; ++m) {
    const Span run = c.column_visit(line(m), first(m), last(m));
    block = {std::min(block.from, run.from), std::max(block.to, run.to)};
  }
  return {std::max(first(k), block.from), std::min(last(k), block.to)};
}

// The same for column run k: rows NDYY(k, 1) .. NDYY(k, 2) of column NDY(k).
Span column_run_visit(const SweepContext& c, int k);

// A face code cleared by a break record. The face may lie between the runs of two threads,
// both of which may clear it, so the store is atomic.
void clear_code(int& code);

// Number of inflow faces of break record k, taken in 0 .. 4.
int break_face_count(const Grid2<int>& dike_table, int k);

// Break inflows named by the records of cell n replace their face fluxes.
void replace_by_cell_breaks(const SweepContext& c, std::ptrdiff_t n, CellFluxes& F);

// Depth of cell n (in column `column`) after the half step from the depths h at its start and
// the fluxes F of its faces; break inflows named by the cell's records replace their face
// fluxes.
inline void set_cell_depth(SweepContext& c, const double* h, std::ptrdiff_t n, int column,
                           CellFluxes F) {
  const CellSlots& a = c.cells;
  if (c.break_inflows_apply(column) && a.first_break[n] != 0) replace_by_cell_breaks(c, n, F);
  a.D[n] = cell_depth(h[n], a.r[n], a.open[n].p, F, c.constants);
}

// The same for a plain cell: no break record, and an open fraction of 1 to divide by.
inline void set_plain_cell_depth(SweepContext& c, const double* h, std::ptrdiff_t n, CellFluxes F) {
  const CellSlots& a = c.cells;
  a.D[n] = cell_depth(h[n], a.r[n], 1.0, F, c.constants);
}

// The same with the four fluxes from the depths h and the current face velocities.
void update_cell_depth(SweepContext& c, const double* h, std::ptrdiff_t n, int column);

// The loops below share out their runs among the threads of an enclosing parallel region
// (each ends with a barrier) and run alone when called outside one.

// depth_at_entry = depth_after_sweep over the whole array.
void save_entry_depths(SweepContext& c);

// depth_after_sweep = D over every column run.
void copy_depths_of_runs(SweepContext& c);

// Second depth pass: every cell of every row run from the depths at the start of the sweep,
// which lie in start_depths (see sweeps.cpp).
void recompute_depths(SweepContext& c, const Grid2<double>& start_depths);

}  // namespace sheetflow::solver_detail
