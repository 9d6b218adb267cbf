// What each phase of the x sweep reads and writes, by row of the cell arrays, when the runs
// are independent and the march's depths stay where it wrote them (h = depth_after_sweep,
// which keeps the depths at the start until the copy; V slot j holds the faces between rows
// j and j + 1; outer faces and break codes included):
//
//   march of row j        reads h rows j-1 .. j+1, U row j, V rows j-1 .. j
//                         writes D row j, U row j, V rows j-1 .. j, face codes of those faces
//   cross faces of row j  reads D rows j .. j+1, U rows j .. j+1, V row j;  writes V row j
//   depth pass of row j   reads h rows j-1 .. j+1, U row j, V rows j-1 .. j;  writes D row j
//   copy of row j         reads D row j;  writes h row j (and the entry depths of row j)
//
// The cross faces of row j are the faces of the column runs north of cells of row j, the
// depth pass goes over the cells of the row runs on row j and the copy over the cells of the
// column runs on row j; the two sets of cells need not be the same (gridprep leaves the last
// cell of a line at the north or east edge out of that line's run). A cell in the column
// runs only keeps in D, through the x sweep, the depth the y sweep copied from it.
//
// A phase's work on one row is due only once every earlier phase's work that writes what it
// reads, or reads what it overwrites, is done: the cross faces of row r after the marches of
// rows r and r + 1, the depth pass of row r after the cross faces of rows r - 1 and r (and so
// the marches of rows r - 1 .. r + 1), the copy of row r after the depth passes of rows
// r - 1 .. r + 1. Behind a march that has finished every row up to M, the cross faces are
// therefore due up to row M - 1, the depth pass up to the last row whose cross faces are done,
// and the copy up to one row before the last recomputed one.
//
// The threads take bands of whole rows, every row of the arrays in one band. Near the edge of
// a band some of that work needs work of the neighbouring band: the cross faces of its last
// row, the depth pass of its first and last rows and the copy of its first two and last two
// rows. That work is done after the bands, phase by phase with a barrier between, which
// orders it after everything it needs.
#include "sheetflow/solver/row_pipeline.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/plain_block_march.h"
#include "sheetflow/solver/run_steps.h"
#include "sheetflow/solver/thread_shares.h"

namespace sheetflow::solver_detail {
namespace {

// The phases after the march on one row.
struct RowPhases {
  SweepContext& c;
  const PhaseDepths& depths;

  void cross_faces(int j) const {
    for (const Span s : c.ws.north_faces_of_column_runs.row(j)) {
      update_cross_faces_north_of(c, j, s, depths.march);
    }
  }
  // `next` moves on through the row runs, for rows asked for in increasing order.
  void depth_pass(int j, int& next) const {
    for_row_runs_on_row(c, j, next,
                        [&](int k) { recompute_depths_of_row_run(c, k, depths.start); });
  }
  void copy(int j) const {
    for (const Span s : c.ws.column_run_cells.row(j)) copy_depths_of_cells(c, j, s);
    if (depths.save_entry_after_copy) save_entry_depths_of_row(c, j);
  }
};

}  // namespace

// Equal shares of single row runs, each band of whole rows. The x march goes a block of
// kBlockLanes row runs at a time, a block cut in two where a band ends inside it; the cells
// of a block's step lie a grid row apart whatever the block, so bands of whole groups of four
// (as the y sweep's) would only share the rows out less evenly (400 rows on eight threads: 48
// and 52, the latter a tenth slower). Band t answers for the rows from the row of its first
// row run to the row before the next band's; the first band from the first row of the arrays
// and the last to the last row, so that the bands share out every row.
RowBand row_band(const SweepContext& c, int t, int bands) {
  auto first_run = [&](int u) {
    return first_run_of_band(c.NDX1, u, bands, 1, [&](int k) { return c.NDX(k); });
  };
  auto first_row = [&](int u) {
    if (u == 0) return c.D.lo2();
    const int k = first_run(u);
    return k <= c.NDX1 ? c.NDX(k) : c.D.hi2() + 1;
  };
  return {first_row(t), first_row(t + 1) - 1, first_run(t), first_run(t + 1) - 1};
}

bool runs_allow_sweeps_by_rows(const Model& model, const SweepWorkspace& ws, int threads) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  if (!ws.runs_independent || !(ws.runs_hold_same_cells || ws.march_depths_stay_in_D)) {
    return false;
  }
  const auto blocks = static_cast<std::size_t>(column_block_slots(rc.NDY1, threads));
  if (ws.column_blocks.size() < blocks) return false;
  for (int k = 2; k <= rc.NDX1; ++k) {
    if (a.NDX(k) < a.NDX(k - 1)) return false;
  }
  for (int k = 2; k <= rc.NDY1; ++k) {
    if (a.NDY(k) < a.NDY(k - 1)) return false;
  }
  return true;
}

bool sweep_goes_by_rows(const SweepContext& c, SweepAxis axis) {
  if (c.ws.rows_pipelined != RowsPipelined::automatic) {
    return c.ws.rows_pipelined == RowsPipelined::always;
  }
  const long long cells = static_cast<long long>(c.array_rows) * c.array_columns;
  const int threads = omp_get_num_threads();
  if (threads == 1) return true;
  if (axis == SweepAxis::y) {
    // Otherwise the y sweep marches phase by phase and takes the phases after its march by
    // the x sweep's bands of rows (finish_y_by_row_bands), so that the rows stay with one
    // thread from one sweep to the next, until each thread's share of the grid gets so large
    // that the second pass over the grid costs more than the rows moving between caches
    // (runs cut at the edges, by rows against phase by phase: 1000 x 1000 on two threads 14.4
    // against 16.2 s, on four 8.9 against 9.9, on eight 5.7 against 5.4; 800 x 800 on four
    // 3.9 against 4.0; 700 x 700 on four 4.4 against 4.2, on eight 3.0 against 2.5; 400 x 400
    // on two 5.0 against 4.6).
    constexpr long long kCellsOfAThreadByRows = 1 << 17;
    return cells > kCellsOfAThreadByRows * threads;
  }
  // The sweep's arrays take about 100 bytes a cell, so beyond 1/4 million cells they outgrow
  // a 32 MiB cache; there going by rows pays (+5 .. +28 % at 1000 x 1000 where the runs hold
  // the same cells, more on runs cut at the edges). On a grid that fits in the cache the x
  // sweep by rows loses more at its band edges than it saves when the runs hold the same
  // cells (-5 % on two threads, -11 % on four, both sweeps by rows).
  constexpr long long kCellsBeyondCache = 1 << 18;
  if (cells > kCellsBeyondCache) return true;
  // On runs cut at the edges the traversal phase by phase shares out the x march by rows but
  // the faces across it and the copies by columns, so most rows move from one thread's cache
  // to another's several times a sweep; by rows each band keeps its rows. That wins once a
  // thread has some 8000 cells (400 x 400, both sweeps by rows: 5.3 s against 6.5 s on two
  // threads, 3.1 against 3.7 on four, 2.0 against 2.3 on eight; the x sweep alone by rows:
  // 5.2, 3.05 and 1.9 s; 300 x 300: 4 % on four and eight); below, the band edges cost more
  // (200 x 200 on eight threads: 1.20 s against 1.15).
  constexpr long long kCellsOfAThread = 1 << 13;
  return !c.ws.runs_hold_same_cells && cells >= kCellsOfAThread * threads;
}

void sweep_x_by_rows(SweepContext& c, const PhaseDepths& depths) {
  const RowBand band = row_band(c, omp_get_thread_num(), omp_get_num_threads());
  // Row runs kb .. ke make up the band, which answers for rows J0 .. J1.
  const int kb = band.first_run, ke = band.last_run;
  const int J0 = band.first_row, J1 = band.last_row;
  const RowPhases phases{c, depths};

  // The next row whose cross faces, depth pass and copy are due.
  int jx = J0, jr = J0, jp = J0;
  int next_run = kb;
  for (int k0 = kb, k1 = kb; k0 <= ke; k0 = k1 + 1) {
    k1 = std::min(ke, ((k0 - 1) / kBlockLanes + 1) * kBlockLanes);
    march_row_block(c, k0, k1);
    // Every row up to `marched` is marched throughout.
    const int marched = k1 < ke ? c.NDX(k1 + 1) - 1 : J1;
    for (; jx <= std::min(marched - 1, J1 - 1); ++jx) phases.cross_faces(jx);
    // Rows J0 .. jx - 1 have their cross faces updated.
    for (; jr <= std::min(jx - 1, J1 - 1); ++jr) {
      if (jr > J0) phases.depth_pass(jr, next_run);
    }
    // Rows J0 + 1 .. jr - 1 are recomputed.
    for (; jp <= std::min(jr - 2, J1 - 2); ++jp) {
      if (jp > J0 + 1) phases.copy(jp);
    }
  }

  // The work at the band's edges, after every band's march.
#pragma omp barrier
  for (int j = jx; j <= J1; ++j) phases.cross_faces(j);
#pragma omp barrier
  next_run = kb;
  for (int j = J0; j <= J1; ++j) {
    if (j >= jr || j == J0) phases.depth_pass(j, next_run);
  }
#pragma omp barrier
  for (int j = J0; j <= J1; ++j) {
    if (j >= jp || j <= J0 + 1) phases.copy(j);
  }
#pragma omp barrier
}

}  // namespace sheetflow::solver_detail
