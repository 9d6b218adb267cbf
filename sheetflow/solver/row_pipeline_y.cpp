// What each phase of the y sweep reads and writes, by row and by column of the cell arrays,
// when the runs are independent and the march's depths stay where it wrote them
// (h = depth_after_sweep, which keeps the depths at the start until the copy; U slot i holds
// the faces between columns i and i + 1, V slot j those between rows j and j + 1; outer faces
// and break codes included):
//
//   march of cell (i, j)        reads h rows j-1 .. j+2, columns i-1 .. i+1; U rows j .. j+1,
//                               slots i-1 .. i; V rows j-1 .. j+1, slot i
//                               writes D (i, j); V rows j-1 .. j+1, slot i; U rows j .. j+1,
//                               slots i-1 .. i
//   cross face (i, j)           reads D row j, columns i .. i+1 (h for a face list outside
//                               the column runs); V rows j-1 .. j, slots i .. i+1; U (i, j);
//                               writes U (i, j)
//   depth pass of (i, j)        reads h rows j-1 .. j+1, columns i-1 .. i+1; U row j, slots
//                               i-1 .. i; V rows j-1 .. j, slot i;  writes D (i, j)
//   copy of (i, j)              reads D (i, j);  writes h (i, j)
//
// The march goes over the cells of the column runs, the cross faces and the depth pass over
// those of the row runs and the copy over those of the column runs again; the two sets need
// not be the same. Each column run is marched in increasing row, so the threads take bands of
// whole columns, every column of the arrays in one band, and each goes down its band a row at
// a time: the march of row t, then the cross faces and the depth pass of row t - 1 (all
// marches they depend on lie on rows t - 3 .. t) and the copy of row t - 2 (after the depth
// passes of rows t - 3 .. t - 1). Across columns the cross face east of column i needs the
// marches of columns i and i + 1, the depth pass of column i those of columns i - 1 .. i + 1
// and the cross faces on either side, and the copy of column i the marches and the depth
// passes of columns i - 1 .. i + 1. So the cross faces of a band's last column, the depth
// pass of its first and last columns and the copies of its two first and two last columns
// wait for the neighbouring bands: they are done after all bands, phase by phase with a
// barrier between.
#include <omp.h>

#include <algorithm>

#include "sheetflow/solver/cell_march.h"
#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/row_pipeline.h"
#include "sheetflow/solver/run_march.h"
#include "sheetflow/solver/run_steps.h"
#include "sheetflow/solver/thread_shares.h"

namespace sheetflow::solver_detail {
namespace {

// First column run of band t of `bands`: equal shares in groups of four runs, whose cells of
// one row fill a vector, each band of whole columns (thread_shares.h).
int first_column_run_of_band(const SweepContext& c, int t, int bands) {
  return first_run_of_band(c.NDY1, t, bands, 4, [&](int k) { return c.NDY(k); });
}

// First column of the cell arrays that band t answers for: the column of its first column
// run; the first band's from the first column of the arrays, and after the last band one past
// the last column, so that the bands share out every column.
int first_column_of_band(const SweepContext& c, int t, int bands) {
  if (t == 0) return c.D.lo1();
  const int k = first_column_run_of_band(c, t, bands);
  return k <= c.NDY1 ? c.NDY(k) : c.D.hi1() + 1;
}

// Fills in block `block` for column runs k0 .. k1 as this sweep finds them.
void prepare_block(const SweepContext& c, int k0, int k1, ColumnBlock& block) {
  block.count = k1 - k0 + 1;
  block.by_rows = c.ws.batched_paths;
  block.lowest = c.array_rows;
  block.highest = -1;
  for (int k = k0; k <= k1; ++k) {
    ColumnBlockRun& run = block.runs[k - k0];
    run.carry = MarchCarry{};
    run.column = c.NDY(k);
    run.first = c.NDYY(k, 1);
    run.last = c.NDYY(k, 2);
    run.visit = column_run_visit(c, k);
    run.plain = c.ws.column_run_plain(k) != 0;
    block.lowest = std::min(block.lowest, run.visit.from);
    block.highest = std::max(block.highest, run.visit.to);
    const ColumnBlockRun& run0 = block.runs[0];
    block.by_rows = block.by_rows && run.plain && run.column == run0.column + (k - k0) &&
                    run.first == run0.first && run.last == run0.last;
  }
}

// The march of row j across the runs of `block`.
void march_block_row(SweepContext& c, ColumnBlock& block, int j) {
  if (j < block.lowest || j > block.highest) return;
  ColumnBlockRun* runs = block.runs;
  if (block.by_rows && j != runs[0].last) {
    march_plain_block_step<SweepAxis::y>(c, c.index(runs[0].column, j), block.count);
    return;
  }
  for (int s = 0; s < block.count; ++s) {
    ColumnBlockRun& run = runs[s];
    if (j < run.visit.from || j > run.visit.to) continue;
    // The rows a block marches together hand nothing on to the last one.
    if (j == run.visit.from || block.by_rows) run.carry = MarchCarry{};
    if (run.plain) {
      march_plain_cell<SweepAxis::y>(c, c.index(run.column, j), j == run.last, run.carry);
    } else {
      march_pair<SweepAxis::y>(c, {run.column, j}, j, run.first, run.last, run.carry);
    }
  }
}

// The phases after the march on one row, for the cells of some columns.
struct RowPhases {
  SweepContext& c;
  const PhaseDepths& depths;

  void cross_faces(int k, Span columns) const {
    const bool outside = c.ws.march_depths_stay_in_D && c.ws.list_in_column_runs(k) == 0;
    update_cross_faces_of_row_run<SweepAxis::y>(
        c, k, outside ? depths.outside_column_runs : depths.march, columns);
  }
  void depth_pass(int k, Span columns) const {
    recompute_depths_of_row_run(c, k, depths.start, columns);
  }
  void copy(int j, Span columns) const {
    for (const Span s : c.ws.column_run_cells.row(j)) {
      copy_depths_of_cells(c, j, clip(s, columns));
    }
  }
};

}  // namespace

void sweep_y_by_rows(SweepContext& c, const PhaseDepths& depths) {
  const int bands = omp_get_num_threads(), t = omp_get_thread_num();
  // Column runs kb .. ke make up the band, which answers for columns C0 .. C1. The band's runs
  // go in blocks of kColumnBlock (runs 1 .. 8, 9 .. 16, ...), a block cut in two where a band
  // ends inside it; the pieces of band t are kept from slot (k0 - 1) / kColumnBlock + t of
  // the tables' blocks on, so that no two bands share a slot.
  const int kb = first_column_run_of_band(c, t, bands),
            ke = first_column_run_of_band(c, t + 1, bands) - 1;
  const int C0 = first_column_of_band(c, t, bands), C1 = first_column_of_band(c, t + 1, bands) - 1;
  ColumnBlock* blocks = c.ws.column_blocks.data();
  int b0 = 0, b1 = 0;
  for (int k0 = kb, k1 = kb; k0 <= ke; k0 = k1 + 1) {
    k1 = std::min(ke, ((k0 - 1) / kColumnBlock + 1) * kColumnBlock);
    const int b = (k0 - 1) / kColumnBlock + t;
    if (k0 == kb) b0 = b;
    b1 = b + 1;
    prepare_block(c, k0, k1, blocks[b]);
  }
  const RowPhases phases{c, depths};

  // The columns whose work needs no other band's.
  const Span cross_columns{C0, C1 - 1}, depth_columns{C0 + 1, C1 - 1}, copy_columns{C0 + 2, C1 - 2};
  if (C0 <= C1) {
    int kx = 1, kr = 1;
    for (int j = 0; j <= c.array_rows + 1; ++j) {
      if (j < c.array_rows) {
        for (int b = b0; b < b1; ++b) march_block_row(c, blocks[b], j);
      }
      for_row_runs_on_row(c, j - 1, kx, [&](int k) { phases.cross_faces(k, cross_columns); });
      for_row_runs_on_row(c, j - 1, kr, [&](int k) { phases.depth_pass(k, depth_columns); });
      if (copy_columns.from <= copy_columns.to) phases.copy(j - 2, copy_columns);
    }
  }

  // The work at the band's edges, after every band's march: the columns of the band outside
  // `inner`, all of them when `inner` holds none.
  auto edges = [&](Span inner, auto op) {
    if (C0 > C1) return;
    if (inner.from > inner.to) {
      op(Span{C0, C1});
      return;
    }
    op(Span{C0, inner.from - 1});
    op(Span{inner.to + 1, C1});
  };
#pragma omp barrier
  edges(cross_columns, [&](Span columns) {
    for (int k = 1; k <= c.NDX1; ++k) phases.cross_faces(k, columns);
  });
#pragma omp barrier
  edges(depth_columns, [&](Span columns) {
    for (int k = 1; k <= c.NDX1; ++k) phases.depth_pass(k, columns);
  });
#pragma omp barrier
  edges(copy_columns, [&](Span columns) {
    for (int j = c.D.lo2(); j <= c.D.hi2(); ++j) phases.copy(j, columns);
  });
#pragma omp barrier
}

// After the march every phase of a row reads only marched values and values of its own row
// or the rows either side: the cross faces of row j write U on row j, which only the depth
// pass of row j reads; the copy of row j writes the start depths of row j, which the depth
// passes of rows j - 1 .. j + 1 read. So each row takes its cross faces and depth pass in
// turn, the row behind it its copy; the copies of a band's first and last rows wait for the
// neighbouring bands' depth passes, after a barrier.
void finish_y_by_row_bands(SweepContext& c, const PhaseDepths& depths) {
  const RowBand band = row_band(c, omp_get_thread_num(), omp_get_num_threads());
  const int J0 = band.first_row, J1 = band.last_row;
  const RowPhases phases{c, depths};
  int kx = band.first_run, kr = band.first_run;
  for (int j = J0; j <= J1; ++j) {
    for_row_runs_on_row(c, j, kx, [&](int k) { phases.cross_faces(k, kEveryColumn); });
    for_row_runs_on_row(c, j, kr, [&](int k) { phases.depth_pass(k, kEveryColumn); });
    if (j - 1 > J0) phases.copy(j - 1, kEveryColumn);
  }
#pragma omp barrier
  if (J0 <= J1) phases.copy(J0, kEveryColumn);
  if (J1 > J0) phases.copy(J1, kEveryColumn);
#pragma omp barrier
}

}  // namespace sheetflow::solver_detail
