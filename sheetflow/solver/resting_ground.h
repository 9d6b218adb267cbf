// Ground at rest: the cells that a sweep provably leaves exactly as it found them, so that
// the sweep need not visit them.
//
// A cell is at rest when it may rest (see CellOpenFractions::may_rest: no break record, no
// structure on its faces, finite open fractions), its depth h has a clear sign bit and is at
// most rest_depth_limit, D (unless the cell is in no run, when the sweeps never read it) and
// (where the sweeps copy them) the entry depths hold the bits of h, and the velocities of its
// four faces are +0. It is quiet when it is at rest and has no
// lateral inflow. Every face depth between two resting cells is then at most minimum_depth, so
// the march and the cross update set the face to +0 again, and every flux around the cell is
// a zero; h - tau [zeros - 0] / p is h, bit for bit, for a depth whose sign bit is clear. A
// cell whose 3 x 3 block of cells is quiet therefore keeps every bit of its depths and its
// face velocities through both phases and the second depth pass, whatever the cells beyond
// do. The sweeps visit only the cells that are not such cells, a superset of them: per row,
// the hull of the spans of non-quiet cells of the row and the rows either side, widened by one
// cell; per column, the rows whose spans reach it.
//
// Which cells are not at rest is carried from one sweep to the next: the cells a sweep skips
// keep their bits, so only the cells it visited need looking at again. The lateral inflow is
// read afresh every sweep, since the forcing sets it between steps.
#pragma once

#include <vector>

#include "recordio/grid.h"

namespace sheetflow {

struct SweepWorkspace;
struct Model;

// Spans of cells, by the cell arrays' row (or column) index: from > to for none.
struct RestingGround {
  // Whether not_at_rest_from/to describe the arrays as the last sweep left them. False in new
  // tables: the first sweep visits every cell and then looks at each.
  bool known = false;
  // The rest_depth_limit the last sweep looked at the cells with.
  double limit = -1.0;
  // Per row, the span holding every cell that is not at rest.
  std::vector<int> not_at_rest_from, not_at_rest_to;
  // Per row, the span of cells with a lateral inflow, exact only near the ends of the span of
  // cells not at rest (see inflow_span in resting_ground.cpp), and the span of cells that are
  // not quiet (scratch of a sweep).
  std::vector<int> inflow_from, inflow_to;
  std::vector<int> loud_from, loud_to;
  // The cells a sweep visits: per row, and per column (rows from .. to).
  std::vector<int> row_from, row_to;
  std::vector<int> column_from, column_to;
};

// Forget what the sweeps know of the ground at rest: the next sweep visits every cell. Call it
// after changing depths, D, depth_at_entry or face velocities between two sweeps that use the
// same tables.
void forget_resting_ground(SweepWorkspace& tables);

namespace solver_detail {

struct SweepContext;

// Sizes the spans for a cell array of `columns` x `rows` cells and forgets what is known.
void size_resting_ground(RestingGround& g, int columns, int rows);

// The largest depth x <= minimum_depth whose face depth theta x + (1 - theta) x is at most
// minimum_depth, so that any two depths from 0 to x give a dry face (the rounded operations are
// monotonic for 0 <= theta <= 1). Negative when no depth qualifies or the sweep's constants
// could turn a zero flux into something else (theta outside 0 .. 1, a step or cell length that
// is zero or not finite).
double rest_depth_limit(double theta, double minimum_depth, double tau, double dx, double dy);

// Sets the spans of cells the sweep of `c` visits (every cell when the ground is not known or
// skipping is off). Shares its rows among the threads of the enclosing parallel region.
void find_cells_to_visit(SweepContext& c);

// After the sweep: looks at the cells it visited and records which are not at rest, the depths
// at the start of the sweep lying in start_depths (see sweeps.cpp).
void record_cells_at_rest(SweepContext& c, const recordio::Grid2<double>& start_depths);

}  // namespace solver_detail
}  // namespace sheetflow
