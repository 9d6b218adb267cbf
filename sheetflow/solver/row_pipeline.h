// The sweeps a few rows at a time. Phase after phase over the whole grid, a sweep streams
// every array through memory once per phase; on a grid larger than the cache each phase
// fetches again from memory what the phase before has just evicted. Here each thread takes a
// band of rows (x sweep) or of columns (y sweep, whose runs go along the columns) and, right
// behind the march, updates the faces across it, recomputes the depths and copies them on the
// rows whose inputs are final, while those rows are still in the cache. Every value comes
// from the same operands in the same order as phase by phase (the dependencies are listed in
// row_pipeline.cpp and row_pipeline_y.cpp).
#pragma once

#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

// Whether the x sweep of `c` may go by rows: asked for in the tables, runs independent and
// holding the same cells (so that no depth is copied before the march or the cross faces),
// and row runs listed in increasing row.
bool x_sweep_goes_by_rows(const SweepContext& c);

// The march, the cross faces, the second depth pass and the depth copy of the x sweep, each
// thread of the enclosing parallel region on its band of rows. The second depth pass reads
// start_depths, the cross faces march_depths (see sweeps.cpp). Ends with a barrier.
void sweep_x_by_rows(SweepContext& c, const Grid2<double>& start_depths,
                     const Grid2<double>& march_depths);

// Whether the y sweep may go by rows: as the x sweep, and column runs listed in increasing
// column.
bool y_sweep_goes_by_rows(const SweepContext& c);

// The same for the y sweep, each thread on its band of columns, a row at a time.
void sweep_y_by_rows(SweepContext& c, const Grid2<double>& start_depths,
                     const Grid2<double>& march_depths);

}  // namespace sheetflow::solver_detail
