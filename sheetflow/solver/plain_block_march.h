// The march over a block of runs that stand side by side, every cell of them plain: the cells
// the runs reach at one step of the march are marched together, one per run. Along a run each
// cell needs the velocity the cell before it has just set, but the runs of a block do not
// touch each other's values, so the cells of one step can be worked on at once with vector
// instructions. The y march takes column runs in adjacent columns, whose cells of one row lie
// next to each other in memory; the x march takes row runs in adjacent rows, whose cells of
// one column lie a grid row apart.
//
// One cell at a time the march is a chain of tests with a power and, rarely, the steep-flow
// velocity; here it is two passes around them: every value that needs neither, then, once the
// caller has worked out the powers and steep velocities, the new velocities and depths. Each
// value comes from the same operations in the same order as one cell at a time, so its bits
// are the same on any processor. The last cells of the runs, whose faces ahead are outer
// faces, are left to the march one cell at a time.
#pragma once

#include <cstddef>

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/sweep_constants.h"
#include "sheetflow/solver/vector_build.h"

namespace sheetflow::solver_detail {

inline constexpr int kBlockLanes = kColumnBlock;

// The cells of one step of the block: the arrays of the cell slots (see CellSlots) from the
// first run's cell on. The cell of run k is k * lane slots further; the next cell of its run
// (R, ahead) is `along` further, and its neighbours across the march `across` before and
// after it.
struct PlainBlockStep {
  const double* h = nullptr;  // depths at the start of the sweep
  const double* Z = nullptr;
  const double* r = nullptr;  // lateral inflow
  const double* xman = nullptr;
  double* D = nullptr;                   // the new depths
  double* ahead = nullptr;               // velocities of the faces ahead (set here)
  const double* across_faces = nullptr;  // velocities of the faces on the high side across
  std::ptrdiff_t lane = 0, along = 0, across = 0;
  int count = 0;  // at most kBlockLanes
};

// What the first pass leaves for each cell, and what the caller adds between the passes.
struct PlainBlockTerms {
  // Whether the new velocity needs hf^(4/3) (`power`, to be set by the caller), and whether
  // it is the steep-flow velocity (`steep_velocity`, to be set by the caller).
  double needs_power[kBlockLanes];
  double steep[kBlockLanes];
  double hf[kBlockLanes];  // face depth of the face ahead
  double power[kBlockLanes];
  double steep_velocity[kBlockLanes];
  // Friction slope, squared mean roughness, dry sides, and the fluxes the depth needs.
  double S[kBlockLanes], n_squared[kBlockLanes];
  double L_dry[kBlockLanes], R_dry[kBlockLanes];
  double back_flux[kBlockLanes], low_flux[kBlockLanes], high_flux[kBlockLanes];
  // The cell's depth at the start of the sweep and its lateral inflow, side by side (in the x
  // march the cells lie a grid row apart, and the second pass then reads them from here).
  double h[kBlockLanes], r[kBlockLanes];
  // 1.0 where the face ahead is wet but the six faces around the pair are dry.
  double isolated[kBlockLanes];
};

// What a step of the march over cells apart hands to the next step of its runs. The cell R
// ahead is the next step's L, so its values, the depths and fluxes of its faces across and
// the depths of the faces ahead of L and R are those the next step would work out again with
// the same operations; and the velocity just set ahead of L is the next step's back face's.
// Kept side by side, they spare the next step half of its loads a grid row apart.
struct PlainBlockCarry {
  double hL[kBlockLanes], hR[kBlockLanes];
  double back_depth[kBlockLanes], face_depth[kBlockLanes];  // of the back face and the face ahead
  double low_depth[kBlockLanes], high_depth[kBlockLanes];   // faces across of L
  double low_flux[kBlockLanes], high_flux[kBlockLanes];
  double Z[kBlockLanes], r[kBlockLanes], xman[kBlockLanes];
  double u[kBlockLanes];              // velocity of the face ahead before this step
  double back_velocity[kBlockLanes];  // velocity of the back face, as the step before set it
};

// First pass: every value before the power. The cells of a step lie next to each other
// (lane 1) or apart; apart, the values the step before handed on come from `carry`, which
// plain_block_carry_start fills for the first step of the runs.
void plain_block_terms_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                PlainBlockTerms& t, VectorBuild build);
void plain_block_carry_start(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockCarry& carry, VectorBuild build);
void plain_block_terms_apart(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockTerms& t, PlainBlockCarry& carry, VectorBuild build);

// Second pass: the velocities of the faces ahead and the depths of the cells.
void plain_block_finish_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                 const PlainBlockTerms& t, VectorBuild build);
void plain_block_finish_apart(const PlainBlockStep& cells, const SweepConstants& f,
                              const PlainBlockTerms& t, PlainBlockCarry& carry, VectorBuild build);

}  // namespace sheetflow::solver_detail
