// The march of one cell of a run and the face ahead of it: the general cell, with break
// records, structures and open fractions, and the plain cell, whose fluxes the march hands on
// from one cell to the next.
#pragma once

#include <cstddef>

#include "sheetflow/solver/march_carry.h"
#include "sheetflow/solver/march_geometry.h"
#include "sheetflow/solver/momentum_rule.h"

namespace sheetflow::solver_detail {

// Whether the flux through the face between cell L and the next cell R of its run is the
// same seen from either cell: the receiving open fraction of each side is the other cell's.
template <SweepAxis A>
bool shares_forward_flux(const SweepContext& c, std::ptrdiff_t L, std::ptrdiff_t R) {
  const CellOpenFractions* open = c.cells.open;
  if constexpr (A == SweepAxis::x) {
    return !open[L].last_in_row_run && !open[R].first_in_row_run;
  }
  return !open[L].last_in_column_run && !open[R].first_in_column_run;
}

// Cell L at position s of a run from `first` to `last`, and the face ahead of it. Kept out of
// the march loops, which mostly take the plain path below.
template <SweepAxis A>
[[gnu::noinline]] void march_cell(SweepContext& c, Cell L, int s, int first, int last,
                                  MarchCarry& carry);

// The four fluxes of a plain cell, those of the back face and the faces across the march
// taken from the carry when it holds them.
template <SweepAxis A>
CellFluxes plain_cell_fluxes(const SweepContext& c, const double* h, std::ptrdiff_t n, bool carried,
                             const MarchCarry& carry) {
  using Ax = Axis<A>;
  const double forward = c.plain_face_flux<Ax::forward>(h, n);
  if (carried) return by_side<A>(carry.back, forward, carry.low, carry.high);
  return by_side<A>(c.plain_face_flux<Ax::back>(h, n), forward, c.plain_face_flux<Ax::low>(h, n),
                    c.plain_face_flux<Ax::high>(h, n));
}

// march_cell for a plain cell L whose next cell, if it has one, is plain too: no break
// record, no structure on a face around the pair, every open fraction 1. Each face depth and
// flux is worked out once and handed on to the next cell, and the values are those march_cell
// gives, bit for bit. The carry is read where it is used rather than copied first: it is
// only overwritten once its values are taken.
template <SweepAxis A>
void march_plain_cell(SweepContext& c, std::ptrdiff_t nL, bool last_cell, MarchCarry& carry) {
  using Ax = Axis<A>;
  const double* h = c.cells.h;
  const bool carried = carry.valid;
  carry.valid = false;
  if (last_cell) {
    return set_plain_cell_depth(c, h, nL, plain_cell_fluxes<A>(c, h, nL, carried, carry));
  }

  const std::ptrdiff_t nR = nL + c.step<Ax::forward>();
  double& u = c.velocity_slots<Ax::forward>()[nL];
  const double hf = c.face_depth(h[nL], h[nR]);
  const double m = c.constants.minimum_depth;
  if (hf <= m) {
    u = 0.0;
    return set_plain_cell_depth(c, h, nL, plain_cell_fluxes<A>(c, h, nL, carried, carry));
  }
  const double back_depth = carried ? carry.back_depth : c.side_depth<Ax::back>(h, nL);
  const double low_depth_L = carried ? carry.low_depth : c.side_depth<Ax::low>(h, nL);
  const double high_depth_L = carried ? carry.high_depth : c.side_depth<Ax::high>(h, nL);
  const double forward_depth = c.side_depth<Ax::forward>(h, nR);
  const double low_depth_R = c.side_depth<Ax::low>(h, nR);
  const double high_depth_R = c.side_depth<Ax::high>(h, nR);
  const PairFluxes depths{back_depth,   forward_depth, low_depth_L,
                          high_depth_L, low_depth_R,   high_depth_R};
  if (isolated_pair(depths, m)) {
    u = 0.0;
    c.cells.D[nL] = c.constants.isolated_depth;
    return;
  }

  const double* along = c.velocity_slots<Ax::forward>();
  const double* across = c.velocity_slots<Ax::high>();
  PairFluxes F;
  F.back = carried ? carry.back : face_flux(1.0, back_depth, along[c.face_of<Ax::back>(nL)]);
  F.forward = face_flux(1.0, forward_depth, along[nR]);
  F.low_L = carried ? carry.low : face_flux(1.0, low_depth_L, across[c.face_of<Ax::low>(nL)]);
  F.high_L = carried ? carry.high : face_flux(1.0, high_depth_L, across[nL]);
  F.low_R = face_flux(1.0, low_depth_R, across[c.face_of<Ax::low>(nR)]);
  F.high_R = face_flux(1.0, high_depth_R, across[nR]);
  u = momentum_velocity<true>(c, nL, nR, hf, F, u);
  const double ahead = face_flux(1.0, hf, u);
  set_plain_cell_depth(c, h, nL, by_side<A>(F.back, ahead, F.low_L, F.high_L));
  carry = {true, ahead, F.low_R, F.high_R, hf, low_depth_R, high_depth_R};
}

// Marches cell L at position s of a run from `first` to `last`, by the shorter path when L
// and the cell after it are plain.
template <SweepAxis A>
void march_pair(SweepContext& c, Cell L, int s, int first, int last, MarchCarry& carry) {
  const std::ptrdiff_t nL = c.index(L.i, L.j);
  const CellOpenFractions* open = c.cells.open;
  if (open[nL].plain && (s == last || open[nL + c.step<Axis<A>::forward>()].plain)) {
    return march_plain_cell<A>(c, nL, s == last, carry);
  }
  march_cell<A>(c, L, s, first, last, carry);
}

}  // namespace sheetflow::solver_detail
