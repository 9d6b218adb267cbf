// The work of a sweep on one run at a time, for traversals that take the phases of a sweep
// in another order than march, cross faces, depth pass, copy over all runs in turn. Each call
// does for its run what the phase does for it over all runs, with the same operations in the
// same order, so a traversal that calls them keeps every bit as long as it calls a run's phase
// only once what that phase reads is in place (see sweeps.cpp for the order and the arrays).
#pragma once

#include <algorithm>
#include <climits>

#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

// Every column of a row run; the phases on row runs below may also be asked for the cells of
// some columns only, as a traversal that shares one run among several threads needs.
inline constexpr Span kEveryColumn{INT_MIN, INT_MAX};

inline Span clip(Span s, Span columns) {
  return {std::max(s.from, columns.from), std::min(s.to, columns.to)};
}

// The x march of row run k alone, cells in increasing column.
void march_row_run(SweepContext& c, int k);

// The x march of row runs k0 .. k1 (at most kBlockLanes of them): together a column at a time
// when they stand side by side with every cell plain, else one after the other.
void march_row_block(SweepContext& c, int k0, int k1);

// The y march of column run k alone, cells in increasing row.
void march_column_run(SweepContext& c, int k);

// The friction update of the faces across the march on row run k's row. After the x march
// (A = x): the y faces north of the cells of row run k, which are the faces of the column runs
// only when the runs are independent and hold the same cells. After the y march (A = y): the
// x faces of face list k (NUY(k), 1 <= k <= NU).
// The march's depths lie in march_depths (see sweeps.cpp).
// Only the faces east or north of the cells in `columns`.
template <SweepAxis A>
void update_cross_faces_of_row_run(SweepContext& c, int k, const Grid2<double>& march_depths,
                                   Span columns = kEveryColumn);

// The second depth pass over the cells of row run k, from the depths at the start of the sweep,
// which lie in start_depths (see sweeps.cpp).
void recompute_depths_of_row_run(SweepContext& c, int k, const Grid2<double>& start_depths,
                                 Span columns = kEveryColumn);

// depth_after_sweep = D over the cells of row run k.
void copy_depths_of_row_run(SweepContext& c, int k, Span columns = kEveryColumn);

// The phases of a sweep on some cells of one row j, for traversals that go by rows over runs
// that need not hold the same cells; each visits only the cells of `cells` that the sweep
// visits. After the x march: the friction update of the y faces north of `cells`, which must
// be interior faces of column runs (SweepWorkspace::north_faces_of_column_runs).
void update_cross_faces_north_of(SweepContext& c, int j, Span cells,
                                 const Grid2<double>& march_depths);
// depth_after_sweep = D over `cells` of row j.
void copy_depths_of_cells(SweepContext& c, int j, Span cells);
// depth_at_entry = depth_after_sweep over every cell of row j of the arrays.
void save_entry_depths_of_row(SweepContext& c, int j);

// Calls op(k) for every row run k on row j, moving `next` on through the row runs, which must
// be listed in increasing row; a caller that asks for rows in increasing order keeps `next`
// from one call to the next.
template <class Op>
void for_row_runs_on_row(const SweepContext& c, int j, int& next, Op op) {
  while (next <= c.NDX1 && c.NDX(next) < j) ++next;
  for (int k = next; k <= c.NDX1 && c.NDX(k) == j; ++k) op(k);
}

}  // namespace sheetflow::solver_detail
