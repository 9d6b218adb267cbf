// Lookup tables of the sweeps, built once from the model arrays that stay fixed once the set-up
// is done (cover, run lists, break records), so that the march reads open fractions and break
// records by cell instead of searching for them per face. Both sweeps read the same tables.
#pragma once

#include <cstdint>
#include <vector>

#include "exactmath/pow_route.h"
#include "recordio/grid.h"
#include "sheetflow/solver/flow_constants.h"
#include "sheetflow/solver/resting_ground.h"
#include "sheetflow/solver/row_pipeline_blocks.h"
#include "sheetflow/solver/spans_by_row.h"
#include "sheetflow/solver/vector_build.h"

namespace sheetflow {

// The open fraction of a cell and its square root, where the cell stands in its runs, and
// which receiving open fraction its face fluxes use towards each side under the neighbour
// rule: the neighbour's, except at the first or last cell of a run (and at the margin of the
// array), where the cell's own is used. Kept small: the y march reads it a grid row apart.
struct CellOpenFractions {
  double p = 0.0;       // own open fraction 1 - cover
  double sqrt_p = 0.0;  // its square root
  bool first_in_row_run : 1 = false;
  bool last_in_row_run : 1 = false;
  bool first_in_column_run : 1 = false;
  bool last_in_column_run : 1 = false;
  // The cell's own open fraction is the receiving one towards that side.
  bool own_west : 1 = false;
  bool own_east : 1 = false;
  bool own_south : 1 = false;
  bool own_north : 1 = false;
  // A plain cell: every receiving open fraction of its four faces is 1 (its own and, under
  // the neighbour rule, its neighbours'), it has no break record and none of its faces has a
  // structure. The sweeps take a shorter path through such cells: a flux is the face depth
  // times the velocity, and the depth formula divides by no open fraction. Structure codes
  // are only ever cleared during a run, so a plain cell stays plain.
  bool plain : 1 = false;
  // The cell may be at rest (resting_ground.h): it has no break record and no structure on
  // its faces, and its open fraction and those of its neighbours are finite and positive, so
  // that zero fluxes leave its depth as it is; or it lies in no run, so that the sweeps never
  // change it.
  bool may_rest : 1 = false;
  // The cell lies in no run: the sweeps read its depth and never write its D.
  bool in_no_run : 1 = false;
};

enum class RowsPipelined { automatic, always, never };

struct SweepWorkspace {
  recordio::Grid2<CellOpenFractions> open;  // cell array
  // Break records by inflow cell: first_break(I, J) is the lowest record number at the cell
  // (0 for none) and next_break(k) the next higher record at the same cell (0 at the end).
  recordio::Grid2<int> first_break;  // cell array
  recordio::Array1<int> next_break;  // 1 .. dike_count
  // 1 where every cell of row run k (column run k) is plain, else 0: the sweeps then take the
  // plain path through the whole run without looking at each cell.
  recordio::Array1<std::uint8_t> row_run_plain;     // 1 .. NDX1
  recordio::Array1<std::uint8_t> column_run_plain;  // 1 .. NDY1
  // The runs may be marched by several threads and in any order (see examine_run_lists).
  bool runs_independent = false;
  // The row runs and the column runs hold the same cells.
  bool runs_hold_same_cells = false;
  // The runs are independent, and the cells that every face list of the row runs joins lie
  // either all in column runs or none of them: the friction update of the faces across the
  // runs can then read the march's depths where the march left them (see sweeps.cpp), D for
  // a list in column runs (list_in_column_runs(m) = 1) and depth_after_sweep for one outside.
  // Holds where the runs hold the same cells, and on grids whose runs leave out the last
  // cell of a line at the north or east edge.
  bool march_depths_stay_in_D = false;
  recordio::Array1<std::uint8_t> list_in_column_runs;  // 1 .. NU
  // Row by row of the cell arrays, for the sweeps by rows: the cells whose north face is an
  // interior face of a column run (the faces across the x march), and the cells of the column
  // runs (where the sweeps copy D into depth_after_sweep).
  solver_detail::SpansByRow north_faces_of_column_runs;
  solver_detail::SpansByRow column_run_cells;
  // One block per kColumnBlock column runs, scratch of the y sweep by rows: each thread fills
  // in its own blocks at the start of every sweep. Kept here, made once, so that the sweeps
  // allocate nothing; hence mutable.
  mutable std::vector<solver_detail::ColumnBlock> column_blocks;
  // The faces across the march are updated a batch of a row at a time (cross_face_batch.h),
  // and the y march takes blocks of plain column runs side by side a row at a time
  // (plain_block_march.h); otherwise both go one face or cell at a time, which gives the same
  // bits.
  bool batched_paths = true;
  // The sweeps take their phases a few rows at a time, where the runs allow it
  // (row_pipeline.h); otherwise phase after phase over the whole grid, the y sweep's phases
  // after its march by bands of rows where the runs allow it, which gives the same bits. Left
  // automatic, only where it pays (see sweep_goes_by_rows): on one thread, for the y sweep
  // where each thread's share of the grid is large, for the x sweep on a grid too large for
  // the cache and on runs cut at the edges.
  RowsPipelined rows_pipelined = RowsPipelined::automatic;
  // Which build of the batched kernels runs (vector_build.h).
  VectorBuild vector_build = VectorBuild::automatic;
  // Depths to the power 4/3 in the AVX2 build of the batched kernels, four at a time with the
  // C library's bits; the route checks once, here, that the processor and library are the
  // ones its copy follows, and calls the library's pow otherwise.
  exactmath::PowRoute four_thirds{solver_detail::kFourThirds};
  // The sweeps skip the cells that provably keep their bits (resting_ground.h); otherwise they
  // visit every cell, which gives the same bits.
  bool skip_resting_ground = true;
  // What the last sweep with these tables found at rest. Kept here because it describes the
  // arrays between sweeps; the sweeps refresh it, hence mutable.
  mutable RestingGround resting;
};

struct Model;

namespace solver_detail {

// Fills the sweep's lookup tables from the cover, run lists and break records.
void build_sweep_workspace(const Model& model, SweepWorkspace& ws);

}  // namespace solver_detail
}  // namespace sheetflow
