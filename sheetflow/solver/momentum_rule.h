// The velocity of the face ahead in the march, one face at a time: the momentum rule of
// face_formulas.h on the cells of the pair, with its power and, on steep or fast flow, the
// steep-flow velocity read from the cell arrays.
#pragma once

#include <cstddef>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/library_pow.h"
#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

// No flow out of a dry cell, and |u| at most flow_limit.
inline double wet_dry_and_cap(const SweepContext& c, double u, bool L_dry, bool R_dry) {
  if (leaves_dry_cell(u, L_dry, R_dry)) return 0.0;
  return cap_velocity(u, c.constants.flow_limit);
}

// The steep-flow velocity of the face between cells a (the lower index) and b from the depths
// h, with the cell length `length` across the face: the depths at the start of the sweep and
// the length along the march for the face ahead, the march's depths and the length across it
// for a face across the march. Rarely needed, so kept out of the callers, and read from the
// arrays rather than kept across their calls of pow.
[[gnu::noinline]] inline double steep_velocity_between(const SweepContext& c, const double* h,
                                                       std::ptrdiff_t a, std::ptrdiff_t b,
                                                       double length) {
  const CellSlots& cells = c.cells;
  return steep_flow_velocity(h[a], h[b], cells.Z[a], cells.Z[b], cells.xman[a], cells.xman[b],
                             length, c.constants);
}

// The cells L and R of the pair from the cell arrays.
inline PairCells pair_cells(const CellSlots& a, std::ptrdiff_t L, std::ptrdiff_t R) {
  return {a.h[L], a.h[R], a.Z[L], a.Z[R], a.r[L], a.r[R], a.xman[L], a.xman[R]};
}

// Velocity of the face between L and R from the level difference the half step leaves,
// with convection and rain terms, by Manning friction or, on steep or fast flow, by the
// hydraulic-radius velocity of the level slope. Between two plain cells the open fractions are
// the constant 1.
template <bool Plain>
double momentum_velocity(const SweepContext& c, std::ptrdiff_t L, std::ptrdiff_t R, double hf,
                         const PairFluxes& F, double u) {
  const CellSlots& a = c.cells;
  const CellOpenFractions& oL = a.open[L];
  const CellOpenFractions& oR = a.open[R];
  const double p_mean = Plain ? 1.0 : (oL.p + oR.p) / 2.0;
  const double sqrt_p_L = Plain ? 1.0 : oL.sqrt_p, sqrt_p_R = Plain ? 1.0 : oR.sqrt_p;
  // The dry sides and steep or fast flow are decided before the power: every floating-point
  // register is lost across the call, so as few values as possible are kept across it.
  const MomentumTerms t =
      momentum_terms(pair_cells(a, L, R), hf, u, F, p_mean, sqrt_p_L, sqrt_p_R, c.constants);
  if (t.dry_side) return 0.0;
  const double power = library_pow(hf, kFourThirds);
  const double steep =
      t.steep ? steep_velocity_between(c, a.h, L, R, c.constants.along_length) : 0.0;
  return momentum_finish(power, t, steep, c.constants);
}

}  // namespace sheetflow::solver_detail
