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

// The depth arrays the phases after the march read, chosen once per sweep (see sweeps.cpp).
struct PhaseDepths {
  // The depths at the start of the sweep, for the second depth pass.
  const Grid2<double>& start;
  // The march's depths, for the faces across the march: all of them after the x march; after
  // the y march those of the face lists that lie in the column runs.
  const Grid2<double>& march;
  // After the y march, the depths of the face lists outside the column runs
  // (SweepWorkspace::list_in_column_runs).
  const Grid2<double>& outside_column_runs;
  // The x sweep keeps its start depths in depth_after_sweep and, once a row's depths are
  // copied, saves the row into depth_at_entry (see sweeps.cpp).
  bool save_entry_after_copy = false;
};

// Whether the run lists let the sweeps go by rows: runs independent with every face list of
// the row runs wholly inside or wholly outside the column runs (so that no depth is copied
// between the march and the second depth pass), row runs listed in increasing row and column
// runs in increasing column, and the tables' blocks of column runs made for these lists on
// `threads` threads.
bool runs_allow_sweeps_by_rows(const Model& model, const SweepWorkspace& ws, int threads);

// Whether a sweep along `axis` whose runs allow it goes by rows on the threads of the
// enclosing parallel region: as the tables ask (SweepWorkspace::rows_pipelined), and left
// automatic, where it pays.
bool sweep_goes_by_rows(const SweepContext& c, SweepAxis axis);

// The rows first_row .. last_row of the cell arrays that thread t of `bands` answers for in
// the work shared out by rows (the x sweep by rows, the y sweep's phases after its march),
// and the row runs first_run .. last_run on them; every row of the arrays lies in one band.
struct RowBand {
  int first_row, last_row;
  int first_run, last_run;
};
RowBand row_band(const SweepContext& c, int t, int bands);

// The march, the cross faces, the second depth pass and the depth copy of the x sweep, each
// thread of the enclosing parallel region on its band of rows. Ends with a barrier.
void sweep_x_by_rows(SweepContext& c, const PhaseDepths& depths);

// The same for the y sweep, each thread on its band of columns, a row at a time.
void sweep_y_by_rows(SweepContext& c, const PhaseDepths& depths);

// The y sweep's cross faces, second depth pass and depth copy after its march (march_runs,
// which ends with a barrier), each thread on its band of rows (row_band), a row at a time:
// the rows stay with the threads that take them in the x sweep by rows, and each row's
// three phases follow one another while it is in the cache. Ends with a barrier.
void finish_y_by_row_bands(SweepContext& c, const PhaseDepths& depths);

}  // namespace sheetflow::solver_detail
