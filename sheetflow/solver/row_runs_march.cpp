// The x march over the row runs, a block of runs side by side at a time.
#include <algorithm>

#include "sheetflow/solver/run_march.h"
#include "sheetflow/solver/run_steps.h"
#include "sheetflow/solver/sweep_march.h"
#include "sheetflow/solver/thread_shares.h"

namespace sheetflow::solver_detail {
namespace {

// Whether row runs k0 .. k1 stand side by side in adjacent rows, over the same columns, with
// every cell plain: the x march then takes them a column at a time.
bool row_runs_side_by_side(const SweepContext& c, int k0, int k1) {
  if (!c.ws.batched_paths || !c.ws.runs_independent || k1 == k0) return false;
  for (int k = k0; k <= k1; ++k) {
    if (c.ws.row_run_plain(k) == 0 || c.NDX(k) != c.NDX(k0) + (k - k0) ||
        c.NDXX(k, 1) != c.NDXX(k0, 1) || c.NDXX(k, 2) != c.NDXX(k0, 2)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void march_row_run(SweepContext& c, int k) {
  march_run<SweepAxis::x>(c, c.NDX(k), c.NDXX(k, 1), c.NDXX(k, 2), c.ws.row_run_plain(k) != 0);
}

void march_row_block(SweepContext& c, int k0, int k1) {
  if (!row_runs_side_by_side(c, k0, k1)) {
    for (int k = k0; k <= k1; ++k) march_row_run(c, k);
    return;
  }
  const int j0 = c.NDX(k0), first = c.NDXX(k0, 1), last = c.NDXX(k0, 2);
  // The columns that any row of the block visits.
  Span visit = c.row_visit(j0, first, last);
  for (int k = k0 + 1; k <= k1; ++k) {
    const Span row = c.row_visit(c.NDX(k), first, last);
    visit = {std::min(visit.from, row.from), std::max(visit.to, row.to)};
  }
  march_plain_row_block(c, c.index(visit.from, j0), k1 - k0 + 1,
                        std::min(visit.to, last - 1) - visit.from + 1);
  if (visit.to < last) return;
  // The last cells, whose faces ahead are outer faces, one at a time; the columns before
  // handed nothing on.
  for (int k = k0; k <= k1; ++k) {
    MarchCarry none;
    march_plain_cell<SweepAxis::x>(c, c.index(last, c.NDX(k)), true, none);
  }
}

template <>
void march_runs<SweepAxis::x>(SweepContext& c) {
  for_each_block_of_thread<kBlockLanes>(c.NDX1, [&](int k0, int k1) { march_row_block(c, k0, k1); });
}

}  // namespace sheetflow::solver_detail
