/*
 * Gathers what one sweep works on into a SweepContext and carries out depth steps of the sweep.
 * The depth passes read starting depths and write new ones to D; the copy functions then bring D
 * back into depth_after_sweep, while save_entry_depths keeps the earlier depths in depth_at_entry.
 * Row and column visits limit these steps to the cells the sweep visits. The omp loops share out
 * work inside a caller's parallel region, so every thread of the team has to call them.
 */
#include "sheetflow/solver/sweep_context.h"

#include <algorithm>
#include <atomic>

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/plain_depth_row.h"
#include "sheetflow/solver/resting_ground.h"
#include "sheetflow/solver/run_steps.h"

namespace sheetflow::solver_detail {
namespace {

// Compares bounds, not sizes: 0..9 and 1..10 hold as many entries but would put the same cell at
// different linear indices.
template <class T, class U>
bool same_shape(const Grid2<T>& a, const Grid2<U>& b) {
  return a.lo1() == b.lo1() && a.hi1() == b.hi1() && a.lo2() == b.lo2() && a.hi2() == b.hi2();
}

CellSlots cell_slots(Model& model, const SweepWorkspace& ws) {
  ModelArrays& a = model.a;
  const Grid2<double>& shape = a.depth_after_sweep;
  // One linear index serves every array below only if they share the shape of the cells,
  // starting at (0, 0).
  FLOOD_CHECK_INDEX(shape.lo1() == 0 && shape.lo2() == 0);
  FLOOD_CHECK_INDEX(same_shape(shape, a.Z) && same_shape(shape, a.xman) &&
                    same_shape(shape, a.lateral_inflow) && same_shape(shape, a.depth_at_entry) &&
                    same_shape(shape, a.D) && same_shape(shape, a.U.slots()) &&
                    same_shape(shape, a.V.slots()) && same_shape(shape, a.face_code.x.slots()) &&
                    same_shape(shape, a.face_code.y.slots()) && same_shape(shape, ws.open) &&
                    same_shape(shape, ws.first_break));
  CellSlots s;
  // Cells along i lie next to each other. With i from 0 to 11, row is 12 and cell (3, 2) has index
  // 27, its west neighbour 26 and its south neighbour 15.
  s.row = shape.hi1() - shape.lo1() + 1;
  s.Z = a.Z.data();
  s.xman = a.xman.data();
  s.r = a.lateral_inflow.data();
  s.h = a.depth_after_sweep.data();
  s.D = a.D.data();
  s.U = a.U.slot_data();
  s.V = a.V.slot_data();
  s.code_x = a.face_code.x.slot_data();
  s.code_y = a.face_code.y.slot_data();
  s.open = ws.open.data();
  s.first_break = ws.first_break.data();
  return s;
}

}  // namespace

// The context keeps references, so the model, constants, dike values and workspace must outlive
// it. Members are initialised in the order the struct declares them: array_columns needs cells,
// and skips_resting_ground needs rest_limit. Cells at rest are skipped only if the workspace's
// resting limit equals this sweep's exactly, as knowledge gathered under another limit need not
// hold here.
SweepContext::SweepContext(Model& model, const SweepConstants& sweep_constants,
                           const Array1<double>& dike_values, const SweepWorkspace& workspace)
    : constants(sweep_constants),
      NDX1(model.rc.NDX1),
      NDY1(model.rc.NDY1),
      NV(model.rc.NV),
      NU(model.rc.NU),
      Z(model.a.Z),
      xman(model.a.xman),
      r(model.a.lateral_inflow),
      depth_after_sweep(model.a.depth_after_sweep),
      depth_at_entry(model.a.depth_at_entry),
      D(model.a.D),
      U(model.a.U),
      V(model.a.V),
      face_code(model.a.face_code),
      face_coefficient(model.a.face_coefficient),
      face_width(model.a.face_width),
      face_level(model.a.face_level),
      dike_table(model.a.dike_table),
      dike_value(dike_values),
      NDX(model.a.NDX),
      NDXX(model.a.NDXX),
      NDY(model.a.NDY),
      NDYY(model.a.NDYY),
      NVX(model.a.NVX),
      NVXX(model.a.NVXX),
      NUY(model.a.NUY),
      NUYY(model.a.NUYY),
      ws(workspace),
      cells(cell_slots(model, workspace)),
      array_rows(model.a.depth_after_sweep.hi2() + 1),
      array_columns(static_cast<int>(cells.row)),
      rest_limit(rest_depth_limit(constants.theta, constants.minimum_depth, constants.tau,
                                  constants.cell_dx, constants.cell_dy)),
      skips_resting_ground(workspace.skip_resting_ground && workspace.resting.known &&
                           rest_limit >= 0.0 && workspace.resting.limit == rest_limit),
      resting(workspace.resting) {}

// The widened block span is cut back to the run's own rows: a run over rows 3..9 in a block that
// visits 2..6 gets 3..6.
Span column_run_visit(const SweepContext& c, int k) {
  return block_column_visit(
      c, k, c.NDY1, [&](int m) { return c.NDY(m); }, [&](int m) { return c.NDYY(m, 1); },
      [&](int m) { return c.NDYY(m, 2); });
}

// The limit keeps the face columns read by replace_by_cell_breaks within 4..7, whatever count the
// record holds; a negative count names no face.
int break_face_count(const Grid2<int>& dike_table, int k) {
  return std::clamp(dike_table(k, 3), 0, 4);
}

void replace_by_cell_breaks(const SweepContext& c, std::ptrdiff_t cell, CellFluxes& F) {
  // Break inflow through a face replaces the face flux; inflow through the east and north
  // faces runs against the positive direction.
  const double sqrt_p = c.cells.open[cell].sqrt_p;
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
  // The records of a cell form a chain that ends at 0. Inflows add up, so two records naming the
  // west face give the sum of both.
  for (int k = c.cells.first_break[cell]; k != 0; k = c.ws.next_break(k)) {
    const double with = break_inflow(sqrt_p, c.constants.dike_coefficient, c.dike_value(k));
    const double against = break_inflow_against(sqrt_p, c.constants.dike_coefficient,
                                                c.dike_value(k), c.constants.sign_factor);
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      switch (c.dike_table(k, 3 + f)) {
        case 1:
          west += with;
          break;
        case 2:
          south += with;
          break;
        case 3:
          east += against;
          break;
        case 4:
          north += against;
          break;
        default:
          break;
      }
    }
  }
  // A sum of zero leaves the ordinary flux in place, which is how faces that no record names keep
  // theirs.
  if (west != 0.0) F.west = west;
  if (south != 0.0) F.south = south;
  if (east != 0.0) F.east = east;
  if (north != 0.0) F.north = north;
}

// Works out all four fluxes afresh, so it suits a single cell whose neighbours were not just
// computed. Only D changes; h must use the cell arrays' linear index.
void update_cell_depth(SweepContext& c, const double* h, std::ptrdiff_t n, int column) {
  set_cell_depth(c, h, n, column,
                 {c.face_flux<Side::west>(h, n), c.face_flux<Side::east>(h, n),
                  c.face_flux<Side::south>(h, n), c.face_flux<Side::north>(h, n)});
}

// Relaxed order is enough because competing threads store the same 0 and the store announces no
// other data.
void clear_code(int& code) { std::atomic_ref<int>(code).store(0, std::memory_order_relaxed); }

void save_entry_depths(SweepContext& c) {
  const int j0 = c.depth_after_sweep.lo2(), j1 = c.depth_after_sweep.hi2();
#pragma omp for schedule(static)
  for (int j = j0; j <= j1; ++j) save_entry_depths_of_row(c, j);
}

void copy_depths_of_row_run(SweepContext& c, int k, Span columns) {
  const int j = c.NDX(k);
  // An empty clip must return before the row slices are taken, since from > to describes no cells.
  const Span s = clip(c.row_visit(j, c.NDXX(k, 1), c.NDXX(k, 2)), columns);
  if (s.from > s.to) return;
  const auto from = c.D.row(j, s.from, s.to);
  std::copy(from.begin(), from.end(), c.depth_after_sweep.row(j, s.from, s.to).begin());
}

// Takes the cells directly instead of from a run, so D must hold current depths at every visited
// cell between the two ends, even between runs.
void copy_depths_of_cells(SweepContext& c, int j, Span cells) {
  const Span s = c.row_visit(j, cells.from, cells.to);
  if (s.from > s.to) return;
  const auto from = c.D.row(j, s.from, s.to);
  std::copy(from.begin(), from.end(), c.depth_after_sweep.row(j, s.from, s.to).begin());
}

void save_entry_depths_of_row(SweepContext& c, int j) {
  // Covers the border columns too, but cells outside the visit keep the depth_at_entry they had.
  const Span s = c.row_visit(j, c.depth_after_sweep.lo1(), c.depth_after_sweep.hi1());
  if (s.from > s.to) return;
  const auto from = c.depth_after_sweep.row(j, s.from, s.to);
  std::copy(from.begin(), from.end(), c.depth_at_entry.row(j, s.from, s.to).begin());
}

void copy_depths_of_runs(SweepContext& c) {
  // The flag must read the same in every thread of the team, as all of them have to meet the same
  // work-sharing loop.
  if (c.ws.runs_hold_same_cells) {
    // Copied along the row runs, which hold the same cells.
#pragma omp for schedule(static)
    for (int k = 1; k <= c.NDX1; ++k) copy_depths_of_row_run(c, k);
    return;
  }
  // A block of runs in adjacent columns over the same rows holds, on each row, cells side by
  // side: one copy per row.
  int block_start = 0;
  // The answer is kept for all rows of a block and worked out again when k0 changes. Runs count
  // from 1, so a block_start of 0 matches no block.
  bool side_by_side = false;
  visit_column_blocks<1>(
      c.NDY1, [&](int m) { return column_run_visit(c, m).from; },
      [&](int m) { return column_run_visit(c, m).to; },
      [&](int m, int j, int) {
        const int i = c.NDY(m);
        c.depth_after_sweep(i, j) = c.D(i, j);
      },
      [&](int j, int k0, int k1) {
        if (k0 != block_start) {
          block_start = k0;
          side_by_side = true;
          for (int k = k0; k <= k1; ++k) {
            // Columns 7, 8, 9 over equal rows pass; 7, 8, 10 do not, as one copy would also
            // overwrite column 9. Equal row limits matter because row j must hold a cell of every
            // run in the block.
            side_by_side = side_by_side && c.NDY(k) == c.NDY(k0) + (k - k0) &&
                           c.NDYY(k, 1) == c.NDYY(k0, 1) && c.NDYY(k, 2) == c.NDYY(k0, 2);
          }
        }
        // Returning false leaves the row to the cell-by-cell function above; true means it is
        // already copied.
        if (!side_by_side) return false;
        const auto from = c.D.row(j, c.NDY(k0), c.NDY(k1));
        std::copy(from.begin(), from.end(),
                  c.depth_after_sweep.row(j, c.NDY(k0), c.NDY(k1)).begin());
        return true;
      });
}

namespace {

// The second depth pass over the cells `first` .. `last` of a run on row j, every cell of which
// is plain.
void recompute_plain_run(SweepContext& c, const double* h, int j, int first, int last) {
  const CellSlots& a = c.cells;
  // All pointers are moved to cell `first`, so the row kernel counts from 0. Cells 4..9 make a
  // count of 6.
  const std::ptrdiff_t n = c.index(first, j);
  recompute_plain_row({h + n, a.U + n, a.V + n, a.r + n, a.D + n, a.row, last - first + 1},
                      c.constants, c.ws.vector_build);
}
// The second depth pass over cells from .. to of the run on row j that ends at `last`.
void recompute_run(SweepContext& c, const double* h, int j, int from, int to, int last) {
  const CellOpenFractions* open = c.cells.open;
  // The east flux of a cell inside its run is the west flux of the next cell: the same
  // face depth and velocity, and the same receiving open fraction from either side.
  bool shared = false;
  double east_of_previous = 0.0;
  std::ptrdiff_t n = c.index(from, j);
  for (int i = from; i <= to; ++i, ++n) {
    CellFluxes F;
    if (open[n].plain) {
      F = {shared ? east_of_previous : c.plain_face_flux<Side::west>(h, n),
           c.plain_face_flux<Side::east>(h, n), c.plain_face_flux<Side::south>(h, n),
           c.plain_face_flux<Side::north>(h, n)};
      set_plain_cell_depth(c, h, n, F);
    } else {
      F = {shared ? east_of_previous : c.face_flux<Side::west>(h, n), c.face_flux<Side::east>(h, n),
           c.face_flux<Side::south>(h, n), c.face_flux<Side::north>(h, n)};
      set_cell_depth(c, h, n, i, F);
    }
    // Testing i < last first keeps open[n + 1] within the run. At a cell flagged as a run end the
    // two sides may pick different open fractions, so the next west flux is computed afresh.
    shared = i < last && !open[n].last_in_row_run && !open[n + 1].first_in_row_run;
    // set_cell_depth takes F by value, so a break inflow that replaced the east flux of this cell
    // does not reach the next one.
    east_of_previous = F.east;
  }
}

}  // namespace

// start_depths needs the shape of the cell arrays, and must not be D: the fluxes of a cell read
// its neighbours' starting depths, which the pass would already have overwritten. The end of the
// whole run is handed on beside the clipped span, because flux sharing depends on the run's end,
// not the clip's.
void recompute_depths_of_row_run(SweepContext& c, int k, const Grid2<double>& start_depths,
                                 Span columns) {
  const int j = c.NDX(k);
  const int first = c.NDXX(k, 1), last = c.NDXX(k, 2);
  const Span s = clip(c.row_visit(j, first, last), columns);
  if (s.from > s.to) return;
  if (c.ws.row_run_plain(k) != 0) {
    recompute_plain_run(c, start_depths.data(), j, s.from, s.to);
  } else {
    recompute_run(c, start_depths.data(), j, s.from, s.to, last);
  }
}

void recompute_depths(SweepContext& c, const Grid2<double>& start_depths) {
#pragma omp for schedule(static)
  // Results go to D while the starting depths stay unchanged, so the runs can be done in any
  // order.
  for (int k = 1; k <= c.NDX1; ++k) recompute_depths_of_row_run(c, k, start_depths);
}

}  // namespace sheetflow::solver_detail
