// The y march over a row of a block of column runs that stand side by side, every cell of
// them plain, before the runs' last row: the cells of the row are marched together. Along a column
// each cell needs the velocity the cell before it has just set, but the columns of a block do not
// touch each other's values, so the cells of one row can be worked on at once with vector
// instructions. One cell at a time the march is a chain of tests with a power and, rarely, the
// steep-flow velocity; here it is two passes around them: every value that needs neither, then,
// once the caller has worked out the powers and steep velocities, the new velocities and depths.
// Each value comes from the same operations in the same order as one cell at a time, so its bits
// are the same on any processor.
#pragma once

#include <cstddef>

#include "sheetflow/solver/column_blocks.h"

namespace sheetflow::solver_detail {

// The cells of the row: the arrays of the cell slots (see CellSlots) from the row's first
// cell on, the cells one slot apart.
struct PlainBlockRow {
  const double* h = nullptr;  // depths at the start of the sweep
  const double* Z = nullptr;
  const double* r = nullptr;  // lateral inflow
  const double* xman = nullptr;
  double* D = nullptr;     // the new depths
  double* U = nullptr;     // east face velocities (read)
  double* V = nullptr;     // north face velocities: the faces ahead, set here
  std::ptrdiff_t row = 0;  // index step to the cell north
  int count = 0;           // at most kColumnBlock
};

// The run-control values the march reads.
struct PlainMarchFormula {
  double theta, minimum_depth, tau, time_step, cell_dx, cell_dy;
  double slope_limit, ground_level_limit, fast_flow_area, crossing_speed_y, flow_limit;
};

// What the first pass leaves for each cell, and what the caller adds between the passes.
struct PlainBlockTerms {
  // Whether the new velocity needs hf^(4/3) (`power`, to be set by the caller), and whether
  // it is the steep-flow velocity (`steep_velocity`, to be set by the caller).
  double needs_power[kColumnBlock];
  double steep[kColumnBlock];
  double hf[kColumnBlock];  // face depth of the face ahead
  double power[kColumnBlock];
  double steep_velocity[kColumnBlock];
  // Friction slope, squared mean roughness, dry sides, and the fluxes the depth needs.
  double S[kColumnBlock], n_squared[kColumnBlock];
  double L_dry[kColumnBlock], R_dry[kColumnBlock];
  double back_flux[kColumnBlock], low_flux[kColumnBlock], high_flux[kColumnBlock];
  // 1.0 where the face ahead is wet but the six faces around the pair are dry: no velocity,
  // and the cell's depth is 0.
  double isolated[kColumnBlock];
};

// First pass: every value before the power.
void plain_block_terms(const PlainBlockRow& cells, const PlainMarchFormula& f, PlainBlockTerms& t);

// Second pass: the velocities of the faces ahead and the depths of the cells.
void plain_block_finish(const PlainBlockRow& cells, const PlainMarchFormula& f,
                        const PlainBlockTerms& t);

}  // namespace sheetflow::solver_detail
