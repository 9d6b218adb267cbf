// A time step moves water in two half steps: along the rows, then along the columns. Each
// sweep marches its runs setting the face velocities ahead and the depths behind them,
// updates the faces across its runs by friction alone, and finally recomputes every depth
// from the depths at its start with all the new velocities.
//
// The threads of a sweep share out whole runs. Within a phase no run writes what another run
// reads (see runs_are_independent), and each phase ends with a barrier, so every value is
// computed from the same operands in the same order as by one thread.
#include "sheetflow/solver/sweeps.h"

#include <omp.h>

#include <algorithm>

#include "sheetflow/solver/resting_ground.h"
#include "sheetflow/solver/row_pipeline.h"
#include "sheetflow/solver/sweep_context.h"
#include "sheetflow/solver/sweep_march.h"

namespace sheetflow {
namespace {

using solver_detail::SweepAxis;

template <SweepAxis A>
void sweep(Model& model, const recordio::Array1<double>& dike_value, const SweepWorkspace& ws) {
  using recordio::Grid2;
  const ModelArrays& a = model.a;
  const solver_detail::SweepConstants constants = solver_detail::sweep_constants(model.rc, A);
  // The march writes its depths into D, and the friction update of the faces across the runs
  // reads them there; the second depth pass reads the depths at the start of the sweep, which
  // depth_after_sweep keeps until the last copy. Both hold when the row runs and the column
  // runs are independent and hold the same cells (in place): every cell the update reads is
  // then one the march has just written.
  //
  // Where every face list of the row runs lies wholly inside or wholly outside the column
  // runs (march_depths_stay_in_D: gridprep's runs, which leave the last cell of a line at the
  // north or east edge out of that line's run), the update reads each list from the array
  // that holds the march's values, D in the column runs and depth_after_sweep outside; nothing
  // is copied before the last copy, so depth_after_sweep still holds the start depths for the
  // second depth pass. The entry depths are then saved once a step, by the x sweep after its
  // last copy: they are the depths the y sweep starts from, which is what the y sweep's own
  // save would give (the cells it skips keep them, see resting_ground.h), and what the ground
  // at rest and a checkpoint read.
  //
  // Otherwise the start depths are saved into depth_at_entry first, and the update reads the
  // march's depths as the copy of D over the column runs into depth_after_sweep leaves them.
  const bool in_place = ws.runs_independent && ws.runs_hold_same_cells;
  const bool march_depths_in_D = in_place || ws.march_depths_stay_in_D;
  const Grid2<double>& start_depths = march_depths_in_D ? a.depth_after_sweep : a.depth_at_entry;
  const Grid2<double>& march_depths = march_depths_in_D ? a.D : a.depth_after_sweep;
  const bool save_entry_after_copy = march_depths_in_D && !in_place && A == SweepAxis::x;
  // What a cell at rest must have kept since the start of the sweep.
  const Grid2<double>& rest_start_depths = in_place ? a.depth_after_sweep : a.depth_at_entry;
  const solver_detail::PhaseDepths depths{start_depths, march_depths, a.depth_after_sweep,
                                          save_entry_after_copy};
  const int threads = sweep_threads(model, ws);
  const bool runs_allow_by_rows = solver_detail::runs_allow_sweeps_by_rows(model, ws, threads);
#pragma omp parallel num_threads(threads)
  {
    solver_detail::SweepContext c(model, constants, dike_value, ws);
    // Cells that provably keep their bits are left alone throughout.
    solver_detail::find_cells_to_visit(c);
    if (runs_allow_by_rows && solver_detail::sweep_goes_by_rows(c, A)) {
      if constexpr (A == SweepAxis::x) {
        solver_detail::sweep_x_by_rows(c, depths);
      } else {
        solver_detail::sweep_y_by_rows(c, depths);
      }
    } else if (A == SweepAxis::y && runs_allow_by_rows) {
      solver_detail::march_runs<A>(c);
      solver_detail::finish_y_by_row_bands(c, depths);
    } else {
      if (!march_depths_in_D) solver_detail::save_entry_depths(c);
      solver_detail::march_runs<A>(c);
      if (!march_depths_in_D) solver_detail::copy_depths_of_runs(c);
      solver_detail::update_cross_faces<A>(c, march_depths, a.depth_after_sweep);
      solver_detail::recompute_depths(c, start_depths);
      solver_detail::copy_depths_of_runs(c);
      if (save_entry_after_copy) solver_detail::save_entry_depths(c);
    }
    solver_detail::record_cells_at_rest(c, rest_start_depths);
  }
}

}  // namespace

int sweep_threads(const Model& model, const SweepWorkspace& tables) {
  if (!tables.runs_independent) return 1;
  return model.options.threads > 0 ? model.options.threads : omp_get_max_threads();
}

SweepWorkspace build_sweep_tables(Model& model) {
  ModelArrays& a = model.a;
  for (int j = 1; j <= a.face_code.x.lattice_hi2(); ++j) {
    for (int i = 1; i <= a.face_code.x.lattice_hi1(); ++i) {
      // Looking the value up stores it (zero when never written), its value unchanged.
      if (a.face_code.at_lattice(i, j) != 0) static_cast<void>(a.face_level[0](i, j));
    }
  }
  SweepWorkspace tables;
  solver_detail::build_sweep_workspace(model, tables);
  return tables;
}

void sweep_x(Model& model, const SweepWorkspace& tables) {
  sweep<SweepAxis::x>(model, model.a.dike_value_x, tables);
}

void sweep_y(Model& model, const SweepWorkspace& tables) {
  sweep<SweepAxis::y>(model, model.a.dike_value_y, tables);
}

std::int64_t sweep_tables_bytes(const RunControl& rc) {
  using I64 = std::int64_t;
  // Open fractions and the first break record of every cell, margin included.
  const I64 cells = (static_cast<I64>(rc.ncols) + 3) * (static_cast<I64>(rc.nrows) + 3);
  const I64 breaks = std::max(rc.dike_count, 1);
  // One byte per run saying whether all its cells are plain.
  const I64 runs = static_cast<I64>(std::max(rc.NDX1, 0)) + std::max(rc.NDY1, 0);
  // Spans of the ground at rest: eight per row and two per column of the cell arrays.
  const I64 spans = 8 * (static_cast<I64>(rc.nrows) + 3) + 2 * (static_cast<I64>(rc.ncols) + 3);
  // The two tables of spans by row of the sweeps by rows (about one span a row on a grid
  // without holes), and one block per kColumnBlock column runs.
  const I64 rows = static_cast<I64>(rc.nrows) + 3;
  const I64 by_row = 2 * ((rows + 1) * static_cast<I64>(sizeof(int)) +
                          rows * static_cast<I64>(sizeof(solver_detail::Span)));
  const I64 blocks =
      solver_detail::column_block_slots(rc.NDY1, solver_detail::kBandsOfColumnBlocks) *
      static_cast<I64>(sizeof(solver_detail::ColumnBlock));
  return cells * static_cast<I64>(sizeof(CellOpenFractions) + sizeof(int)) +
         breaks * static_cast<I64>(sizeof(int)) + runs + spans * static_cast<I64>(sizeof(int)) +
         by_row + blocks;
}

void sweep_x(Model& model) { sweep_x(model, build_sweep_tables(model)); }

void sweep_y(Model& model) { sweep_y(model, build_sweep_tables(model)); }

}  // namespace sheetflow
