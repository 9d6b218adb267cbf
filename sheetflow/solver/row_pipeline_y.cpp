// What each phase of the y sweep reads and writes, by row and by column of the cell arrays,
// when the runs are independent and hold the same cells (h = depth_after_sweep, the depths at
// the start; U slot i holds the faces between columns i and i + 1, V slot j those between rows
// j and j + 1; outer faces and break codes included):
//
//   march of cell (i, j)        reads h rows j-1 .. j+2, columns i-1 .. i+1; U rows j .. j+1,
//                               slots i-1 .. i; V rows j-1 .. j+1, slot i
//                               writes D (i, j); V rows j-1 .. j+1, slot i; U rows j .. j+1,
//                               slots i-1 .. i
//   cross face (i, j)           reads D row j, columns i .. i+1; V rows j-1 .. j, slots i .. i+1;
//                               U (i, j);  writes U (i, j)
//   depth pass of (i, j)        reads h rows j-1 .. j+1, columns i-1 .. i+1; U row j, slots
//                               i-1 .. i; V rows j-1 .. j, slot i;  writes D (i, j)
//   copy of (i, j)              reads D (i, j);  writes h (i, j)
//
// Each column run is marched in increasing row, so the threads take bands of whole columns,
// and each goes down its band a row at a time: the march of row t, then the cross faces and
// the depth pass of row t - 1 (all marches they depend on lie on rows t - 3 .. t) and the copy
// of row t - 2 (after the depth passes of rows t - 3 .. t - 1). Across columns the cross face
// east of column i needs the marches of columns i and i + 1, the depth pass of column i those
// of columns i - 1 .. i + 1 and the cross faces on either side, and the copy of column i the
// marches and the depth passes of columns i - 1 .. i + 1. So the cross faces of a band's last
// column, the depth pass of its first and last columns and the copies of its two first and two
// last columns wait for the neighbouring bands: they are done after all bands, phase by phase
// with a barrier between.
#include <omp.h>

#include <algorithm>
#include <vector>

#include "sheetflow/solver/cell_march.h"
#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/row_pipeline.h"
#include "sheetflow/solver/run_march.h"
#include "sheetflow/solver/run_steps.h"

namespace sheetflow::solver_detail {
namespace {

// First column block of band t of `bands`; a band starts at a block that starts a new column,
// so that no column lies in two bands.
int first_block_of_band(const SweepContext& c, int t, int bands) {
  const int blocks = (c.NDY1 + kColumnBlock - 1) / kColumnBlock;
  int b = static_cast<int>(static_cast<long long>(blocks) * t / bands);
  while (b > 0 && b < blocks && c.NDY(1 + b * kColumnBlock) == c.NDY(b * kColumnBlock)) ++b;
  return b;
}

// A column run of a block: where it lies, which cells the sweep visits, and what its march
// hands from one row to the next.
struct RunOfSlot {
  MarchCarry carry;
  int column = 0, first = 0, last = 0;
  Span visit;
  bool plain = false;
};

// A block of kColumnBlock column runs (or fewer at the end of the list), marched a row at a
// time: a whole row of the block together when its runs stand side by side over the same
// rows with every cell plain, otherwise run by run.
struct ColumnBlock {
  int count = 0;
  int lowest = 0, highest = -1;  // rows any of its runs visits
  bool by_rows = false;
  RunOfSlot runs[kColumnBlock];

  ColumnBlock(const SweepContext& c, int k0, int k1) : count(k1 - k0 + 1) {
    by_rows = c.ws.batched_paths;
    lowest = c.array_rows;
    for (int k = k0; k <= k1; ++k) {
      RunOfSlot& run = runs[k - k0];
      run.column = c.NDY(k);
      run.first = c.NDYY(k, 1);
      run.last = c.NDYY(k, 2);
      run.visit = column_run_visit(c, k);
      run.plain = c.ws.column_run_plain(k) != 0;
      lowest = std::min(lowest, run.visit.from);
      highest = std::max(highest, run.visit.to);
      by_rows = by_rows && run.plain && run.column == runs[0].column + (k - k0) &&
                run.first == runs[0].first && run.last == runs[0].last;
    }
  }

  void march_row(SweepContext& c, int j) {
    if (j < lowest || j > highest) return;
    if (by_rows && j != runs[0].last) {
      march_plain_block_step<SweepAxis::y>(c, c.index(runs[0].column, j), count);
      return;
    }
    for (int s = 0; s < count; ++s) {
      RunOfSlot& run = runs[s];
      if (j < run.visit.from || j > run.visit.to) continue;
      // The rows a block marches together hand nothing on to the last one.
      if (j == run.visit.from || by_rows) run.carry = MarchCarry{};
      if (run.plain) {
        march_plain_cell<SweepAxis::y>(c, c.index(run.column, j), j == run.last, run.carry);
      } else {
        march_pair<SweepAxis::y>(c, {run.column, j}, j, run.first, run.last, run.carry);
      }
    }
  }
};

// Calls op(k) for every row run k on row j, advancing `next` through the runs, which lie in
// increasing row.
template <class Op>
void on_row(const SweepContext& c, int j, int& next, Op op) {
  while (next <= c.NDX1 && c.NDX(next) < j) ++next;
  for (int k = next; k <= c.NDX1 && c.NDX(k) == j; ++k) op(k);
}

}  // namespace

bool y_sweep_goes_by_rows(const SweepContext& c) {
  if (!x_sweep_goes_by_rows(c)) return false;
  for (int k = 2; k <= c.NDY1; ++k) {
    if (c.NDY(k) < c.NDY(k - 1)) return false;
  }
  return true;
}

void sweep_y_by_rows(SweepContext& c, const Grid2<double>& start_depths,
                     const Grid2<double>& march_depths) {
  const int bands = omp_get_num_threads(), t = omp_get_thread_num();
  const int b0 = first_block_of_band(c, t, bands), b1 = first_block_of_band(c, t + 1, bands);
  const int kb = 1 + b0 * kColumnBlock, ke = std::min(c.NDY1, b1 * kColumnBlock);
  // Columns c0 .. c1 make up the band.
  const int c0 = kb <= ke ? c.NDY(kb) : 0, c1 = kb <= ke ? c.NDY(ke) : -1;
  std::vector<ColumnBlock> blocks;
  blocks.reserve(static_cast<std::size_t>(std::max(b1 - b0, 0)));
  for (int b = b0; b < b1; ++b) {
    const int k0 = 1 + b * kColumnBlock;
    blocks.emplace_back(c, k0, std::min(ke, k0 + kColumnBlock - 1));
  }

  // The columns whose work needs no other band's.
  const Span cross_columns{c0, c1 - 1}, depth_columns{c0 + 1, c1 - 1}, copy_columns{c0 + 2, c1 - 2};
  int kx = 1, kr = 1, kp = 1;
  if (kb <= ke) {
    for (int j = 0; j <= c.array_rows + 1; ++j) {
      if (j < c.array_rows) {
        for (ColumnBlock& block : blocks) block.march_row(c, j);
      }
      on_row(c, j - 1, kx, [&](int k) {
        update_cross_faces_of_row_run<SweepAxis::y>(c, k, march_depths, cross_columns);
      });
      on_row(c, j - 1, kr,
             [&](int k) { recompute_depths_of_row_run(c, k, start_depths, depth_columns); });
      on_row(c, j - 2, kp, [&](int k) { copy_depths_of_row_run(c, k, copy_columns); });
    }
  }

  // The work at the band's edges, after every band's march; a band too narrow for any work of
  // its own does all of it here.
  auto edges = [&](Span inner, auto op) {
    if (kb > ke) return;
    if (inner.from > inner.to) {
      for (int k = 1; k <= c.NDX1; ++k) op(k, Span{c0, c1});
      return;
    }
    for (int k = 1; k <= c.NDX1; ++k) {
      op(k, Span{c0, inner.from - 1});
      op(k, Span{inner.to + 1, c1});
    }
  };
#pragma omp barrier
  edges(cross_columns, [&](int k, Span columns) {
    update_cross_faces_of_row_run<SweepAxis::y>(c, k, march_depths, columns);
  });
#pragma omp barrier
  edges(depth_columns,
        [&](int k, Span columns) { recompute_depths_of_row_run(c, k, start_depths, columns); });
#pragma omp barrier
  edges(copy_columns, [&](int k, Span columns) { copy_depths_of_row_run(c, k, columns); });
#pragma omp barrier
}

}  // namespace sheetflow::solver_detail
