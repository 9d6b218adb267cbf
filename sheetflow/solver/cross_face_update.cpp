// The friction update of the faces across the march: one face at a time, batches of faces
// side by side, and the traversals of the face lists after each march.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "sheetflow/solver/cross_face_batch.h"
#include "sheetflow/solver/library_pow.h"
#include "sheetflow/solver/march_geometry.h"
#include "sheetflow/solver/momentum_rule.h"
#include "sheetflow/solver/run_steps.h"
#include "sheetflow/solver/sweep_march.h"

namespace sheetflow::solver_detail {
namespace {

// Friction-only velocity of the face at doubled index (fi, fj) across the march, between
// cell B (low side, index nB) and the cell T above it, from the new depths; faces with
// structures keep their velocity. Inline in the loops over the faces, which do little else.
template <SweepAxis A>
[[gnu::always_inline]] inline void update_cross_face(SweepContext& c, const double* h, int fi,
                                                     int fj, std::ptrdiff_t nB) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  // The face is the high side of B, whose slot is B's own.
  if (c.code_slots<Ax::high>()[nB] != 0) return;
  const std::ptrdiff_t nT = nB + c.step<Ax::high>();
  double& out = c.velocity_slots<Ax::high>()[nB];
  const double v = out;
  // The dry faces, and the parts of the steep-flow test that the new velocity does not enter,
  // are decided before the power: every floating-point register is lost across the call.
  const CrossFaceTerms t = cross_face_terms(h[nB], h[nT], a.Z[nB], a.Z[nT], a.r[nB], a.r[nT],
                                            a.xman[nB], a.xman[nT], v, c.constants);
  if (t.zero) {
    out = 0.0;
    return;
  }
  CrossFaceFriction f;
  if (t.shallow) {
    f = cross_face_friction(library_pow(t.hm, kFourThirds), t, c.constants);
  } else {
    // Very deep water: friction on the speed of the face including the mean of the four
    // nearest velocities along the march; none while that speed is 0.
    const double* along = c.velocity_slots<Ax::forward>();
    const double speed = cross_face_speed(
        along[c.face_index(fi + 1, fj + 1)], along[c.face_index(fi + 1, fj - 1)],
        along[c.face_index(fi - 1, fj + 1)], along[c.face_index(fi - 1, fj - 1)], v);
    if (speed == 0.0) {
      out = 0.0;
      return;
    }
    f = cross_face_deep_friction(library_pow(t.hm, kFourThirds), speed, t, c.constants);
  }
  if (f.none) {
    out = 0.0;
    return;
  }
  const double steep =
      f.steep ? steep_velocity_between(c, h, nB, nT, c.constants.across_length) : 0.0;
  out = cross_face_velocity(f, steep, t, c.constants);
}

// The faces across the march of the `count` cells from n0 = cell (i0, j), along its row, at
// most kCrossBatch: the batch update sets those that friction alone sets, and the rest are
// updated one at a time. Cells last in their column run have no such face when
// skip_column_ends.
template <SweepAxis A>
void update_cross_face_run(SweepContext& c, const double* h, std::ptrdiff_t n0, int i0, int j,
                           int count, bool skip_column_ends) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  auto update_one = [&](int k) {
    const int i = i0 + k;
    if constexpr (A == SweepAxis::x) {
      update_cross_face<A>(c, h, 2 * i, 2 * j + 1, n0 + k);
    } else {
      update_cross_face<A>(c, h, 2 * i + 1, 2 * j, n0 + k);
    }
  };
  if (!c.ws.batched_paths) {
    for (int k = 0; k < count; ++k) {
      if (!(skip_column_ends && a.open[n0 + k].last_in_column_run)) update_one(k);
    }
    return;
  }
  const std::ptrdiff_t up = c.step<Ax::high>();
  const CrossFaceBatch batch{h + n0,
                             h + n0 + up,
                             a.Z + n0,
                             a.Z + n0 + up,
                             a.r + n0,
                             a.r + n0 + up,
                             a.xman + n0,
                             a.xman + n0 + up,
                             c.velocity_slots<Ax::high>() + n0,
                             c.code_slots<Ax::high>() + n0,
                             a.open + n0,
                             skip_column_ends,
                             count};
  const LeftOverFaces left_over =
      update_cross_face_batch(batch, c.constants, c.ws.vector_build, c.ws.four_thirds);
  for (int q = 0; q < left_over.count; ++q) update_one(left_over.face[q]);
}

// The faces across the march of the `count` cells from cell (i0, j) along its row.
template <SweepAxis A>
void update_cross_faces_along_row(SweepContext& c, const double* h, int i0, int j, int count,
                                  bool skip_column_ends) {
  for (int k = 0; k < count; k += kCrossBatch) {
    update_cross_face_run<A>(c, h, c.index(i0 + k, j), i0 + k, j, std::min(kCrossBatch, count - k),
                             skip_column_ends);
  }
}

}  // namespace

template <>
void update_cross_faces_of_row_run<SweepAxis::x>(SweepContext& c, int k,
                                                 const Grid2<double>& march_depths, Span columns) {
  const int j = c.NDX(k);
  const int first = c.NDXX(k, 1), last = c.NDXX(k, 2);
  const Span visit = clip(c.row_visit(j, first, last), columns);
  update_cross_faces_along_row<SweepAxis::x>(c, march_depths.data(), visit.from, j,
                                             visit.to - visit.from + 1, true);
}

template <>
void update_cross_faces_of_row_run<SweepAxis::y>(SweepContext& c, int m,
                                                 const Grid2<double>& march_depths, Span columns) {
  const int ii = c.NUY(m);
  const int first = (c.NUYY(m, 1) - 1) / 2, last = (c.NUYY(m, 2) - 1) / 2;
  const Span visit = clip(c.row_visit(ii / 2, first, last), columns);
  update_cross_faces_along_row<SweepAxis::y>(c, march_depths.data(), visit.from, ii / 2,
                                             visit.to - visit.from + 1, false);
}

void update_cross_faces_north_of(SweepContext& c, int j, Span cells,
                                 const Grid2<double>& march_depths) {
  const Span visit = c.row_visit(j, cells.from, cells.to);
  if (visit.from > visit.to) return;
  update_cross_faces_along_row<SweepAxis::x>(c, march_depths.data(), visit.from, j,
                                             visit.to - visit.from + 1, false);
}

// After the x march: the interior y faces (jj, ii) of every column run, between the cells
// (jj/2, (ii-1)/2) below and (jj/2, (ii+1)/2) above.
template <>
void update_cross_faces<SweepAxis::x>(SweepContext& c, const Grid2<double>& march_depths,
                                      const Grid2<double>&) {
  // Every cell these faces join lies in a column run.
  // Each face update reads and writes only its own face velocity, so any order gives the
  // same values.
  if (c.ws.runs_independent && c.ws.runs_hold_same_cells) {
    // The face lists then match the runs, and every cell of a column run lies in a row run:
    // the faces are the north faces of the cells of the row runs that are not the last of
    // their column run, visited along the rows, the order the arrays are stored in.
#pragma omp for schedule(static)
    for (int k = 1; k <= c.NDX1; ++k)
      update_cross_faces_of_row_run<SweepAxis::x>(c, k, march_depths);
    return;
  }
  // A block of face lists in adjacent columns over the same rows has, on each row, the north
  // faces of cells side by side: one batch.
  int block_start = 0;
  bool side_by_side = false;
  // Face ii of list m lies north of the cell on row (ii - 1) / 2 of column NVX(m) / 2; the
  // faces visited are those of the cells the sweep visits, in the list's own parity.
  auto visit = [&](int m) {
    const Span rows = block_column_visit(
        c, m, c.NV, [&](int k) { return c.NVX(k) / 2; },
        [&](int k) { return (c.NVXX(k, 1) - 1) / 2; },
        [&](int k) { return (c.NVXX(k, 2) - 1) / 2; });
    const int first = c.NVXX(m, 1), low = 2 * rows.from;
    return Span{low > first ? first + (low - first + 1) / 2 * 2 : first,
                std::min(c.NVXX(m, 2), 2 * rows.to + 2)};
  };
  visit_column_blocks<2>(
      c.NV, [&](int m) { return visit(m).from; }, [&](int m) { return visit(m).to; },
      [&](int m, int ii, int) {
        const int jj = c.NVX(m);
        update_cross_face<SweepAxis::x>(c, march_depths.data(), jj, ii,
                                        c.index(jj / 2, (ii - 1) / 2));
      },
      [&](int ii, int k0, int k1) {
        if (k0 != block_start) {
          block_start = k0;
          side_by_side = c.ws.batched_paths;
          for (int k = k0; k <= k1; ++k) {
            side_by_side = side_by_side && c.NVX(k) == c.NVX(k0) + 2 * (k - k0) &&
                           c.NVXX(k, 1) == c.NVXX(k0, 1) && c.NVXX(k, 2) == c.NVXX(k0, 2);
          }
        }
        if (!side_by_side) return false;
        const int i0 = c.NVX(k0) / 2, j = (ii - 1) / 2;
        update_cross_face_run<SweepAxis::x>(c, march_depths.data(), c.index(i0, j), i0, j,
                                            k1 - k0 + 1, false);
        return true;
      });
}

// After the y march: the interior x faces (jj, ii) of every row run, between the cells
// ((jj-1)/2, ii/2) to the west and ((jj+1)/2, ii/2) to the east.
template <>
void update_cross_faces<SweepAxis::y>(SweepContext& c, const Grid2<double>& march_depths,
                                      const Grid2<double>& outside_column_runs) {
  const bool by_list = c.ws.march_depths_stay_in_D;
#pragma omp for schedule(static)
  for (int m = 1; m <= c.NU; ++m) {
    const bool outside = by_list && c.ws.list_in_column_runs(m) == 0;
    update_cross_faces_of_row_run<SweepAxis::y>(c, m, outside ? outside_column_runs : march_depths);
  }
}

}  // namespace sheetflow::solver_detail
