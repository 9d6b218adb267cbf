// What each phase of the x sweep reads and writes, by row of the cell arrays, when the runs
// are independent and hold the same cells (h = depth_after_sweep, the depths at the start;
// V slot j holds the faces between rows j and j + 1; outer faces and break codes included):
//
//   march of row j        reads h rows j-1 .. j+1, U row j, V rows j-1 .. j
//                         writes D row j, U row j, V rows j-1 .. j, face codes of those faces
//   cross faces of row j  reads D rows j .. j+1, U rows j .. j+1, V row j;  writes V row j
//   depth pass of row j   reads h rows j-1 .. j+1, U row j, V rows j-1 .. j;  writes D row j
//   copy of row j         reads D row j;  writes h row j
//
// A phase's work on one row is due only once every earlier phase's work that writes what it
// reads, or reads what it overwrites, is done: the cross faces of row r after the marches of
// rows r and r + 1, the depth pass of row r after the cross faces of rows r - 1 and r (and so
// the marches of rows r - 1 .. r + 1), the copy of row r after the depth passes of rows
// r - 1 .. r + 1. Behind a march that has finished every row up to M, the cross faces are
// therefore due up to row M - 1, the depth pass up to the last row whose cross faces are done,
// and the copy up to one row before the last recomputed one.
//
// The threads take bands of whole rows. Near the edge of a band some of that work needs work
// of the neighbouring band: the cross faces of its last row, the depth pass of its first and
// last rows and the copy of its first two and last two rows. That work is done after the
// bands, phase by phase with a barrier between, which orders it after everything it needs.
#include "sheetflow/solver/row_pipeline.h"

#include <omp.h>

#include <algorithm>

#include "sheetflow/solver/plain_block_march.h"
#include "sheetflow/solver/run_steps.h"

namespace sheetflow::solver_detail {
namespace {

// First march block of band t of `bands`: the march goes a block of kBlockLanes row runs at a
// time, and a band starts at a block that starts a new row, so that no row lies in two bands.
int first_block_of_band(const SweepContext& c, int t, int bands) {
  const int blocks = (c.NDX1 + kBlockLanes - 1) / kBlockLanes;
  int b = static_cast<int>(static_cast<long long>(blocks) * t / bands);
  while (b > 0 && b < blocks && c.NDX(1 + b * kBlockLanes) == c.NDX(b * kBlockLanes)) ++b;
  return b;
}

}  // namespace

bool x_sweep_goes_by_rows(const SweepContext& c) {
  if (c.ws.rows_pipelined == RowsPipelined::never || !c.ws.runs_independent ||
      !c.ws.runs_hold_same_cells) {
    return false;
  }
  // A grid whose arrays fit in the cache gains nothing on several threads, which then pay
  // more for the barriers and the band edges than they save (measured: -5 % on two threads,
  // -11 % on four at 400 x 400; +5 .. +28 % at 1000 x 1000). The sweep's arrays take about
  // 100 bytes a cell, so beyond 1/4 million cells they outgrow a 32 MiB cache.
  constexpr long long kCellsBeyondCache = 1 << 18;
  const long long cells = static_cast<long long>(c.array_rows) * c.array_columns;
  if (c.ws.rows_pipelined == RowsPipelined::automatic && omp_get_num_threads() > 1 &&
      cells <= kCellsBeyondCache) {
    return false;
  }
  for (int k = 2; k <= c.NDX1; ++k) {
    if (c.NDX(k) < c.NDX(k - 1)) return false;
  }
  return true;
}

void sweep_x_by_rows(SweepContext& c, const Grid2<double>& start_depths,
                     const Grid2<double>& march_depths) {
  const int bands = omp_get_num_threads(), t = omp_get_thread_num();
  const int b0 = first_block_of_band(c, t, bands), b1 = first_block_of_band(c, t + 1, bands);
  // Row runs kb .. ke on rows j0 .. j1 make up the band.
  const int kb = 1 + b0 * kBlockLanes, ke = std::min(c.NDX1, b1 * kBlockLanes);
  const int j0 = kb <= ke ? c.NDX(kb) : 0, j1 = kb <= ke ? c.NDX(ke) : -1;
  auto row = [&](int k) { return c.NDX(k); };

  // The next run whose cross faces, depth pass and copy are due.
  int kx = kb, kr = kb, kp = kb;
  for (int b = b0; b < b1; ++b) {
    const int k0 = 1 + b * kBlockLanes, k1 = std::min(ke, k0 + kBlockLanes - 1);
    march_row_block(c, k0, k1);
    // Every row up to `marched` is marched throughout.
    const int marched = k1 < ke ? row(k1 + 1) - 1 : j1;
    for (; kx <= ke && row(kx) <= std::min(marched - 1, j1 - 1); ++kx) {
      update_cross_faces_of_row_run<SweepAxis::x>(c, kx, march_depths);
    }
    // Every row up to `crossed` has its cross faces updated, but for the band's last row.
    const int crossed = kx <= ke ? row(kx) - 1 : j1 - 1;
    for (; kr <= ke && row(kr) <= std::min(crossed, j1 - 1); ++kr) {
      if (row(kr) > j0) recompute_depths_of_row_run(c, kr, start_depths);
    }
    const int recomputed = kr <= ke ? row(kr) - 1 : j1 - 1;
    for (; kp <= ke && row(kp) <= std::min(recomputed - 1, j1 - 2); ++kp) {
      if (row(kp) > j0 + 1) copy_depths_of_row_run(c, kp);
    }
  }

  // The work at the band's edges, after every band's march.
#pragma omp barrier
  for (int k = kx; k <= ke; ++k) update_cross_faces_of_row_run<SweepAxis::x>(c, k, march_depths);
#pragma omp barrier
  for (int k = kb; k <= ke; ++k) {
    if (k >= kr || row(k) <= j0) recompute_depths_of_row_run(c, k, start_depths);
  }
#pragma omp barrier
  for (int k = kb; k <= ke; ++k) {
    if (k >= kp || row(k) <= j0 + 1) copy_depths_of_row_run(c, k);
  }
#pragma omp barrier
}

}  // namespace sheetflow::solver_detail
