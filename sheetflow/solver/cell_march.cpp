#include "sheetflow/solver/cell_march.h"

#include "sheetflow/solver/pair_boundaries.h"
#include "sheetflow/solver/structure_faces.h"

namespace sheetflow::solver_detail {
namespace {

// Face between L and R with structures: the formulas with the mean roughness, the mean
// ground as overflow crest and the cell length along the march as overflow width.
template <SweepAxis A>
double inner_structure_velocity(SweepContext& c, Cell L, Cell R) {
  using Ax = Axis<A>;
  const Face<Ax::forward> f(L);
  const StructureFace face{f.i,
                           f.j,
                           L.i,
                           L.j,
                           R.i,
                           R.j,
                           SideOf<Ax::forward>::x_face,
                           (c.xman(L.i, L.j) + c.xman(R.i, R.j)) / 2.0,
                           (c.Z(L.i, L.j) + c.Z(R.i, R.j)) / 2.0,
                           c.constants.along_length};
  const double v = structure_velocity(c, face);
  return wet_dry_and_cap(c, v, c.depth_after_sweep(L.i, L.j) <= c.constants.minimum_depth,
                         c.depth_after_sweep(R.i, R.j) <= c.constants.minimum_depth);
}

}  // namespace

template <SweepAxis A>
[[gnu::noinline]] void march_cell(SweepContext& c, Cell L, int s, int first, int last,
                                  MarchCarry& carry) {
  using Ax = Axis<A>;
  const double* h = c.cells.h;
  const std::ptrdiff_t nL = c.index(L.i, L.j);
  const MarchCarry given = carry;
  carry.valid = false;
  // The face ahead of the last cell is an outer face: only the depth changes.
  if (s == last) return update_cell_depth(c, h, nL, L.i);

  const Cell R = neighbour<Ax::forward>(L);
  const std::ptrdiff_t nR = nL + c.step<Ax::forward>();
  double& u = c.velocity_slots<Ax::forward>()[nL];
  const double hf = c.face_depth(h[nL], h[nR]);
  if (hf <= c.constants.minimum_depth) {
    u = 0.0;
    return update_cell_depth(c, h, nL, L.i);
  }
  // A wet face between cells whose other six faces are all dry carries nothing.
  const PairFluxes depths{c.side_depth<Ax::back>(h, nL), c.side_depth<Ax::forward>(h, nR),
                          c.side_depth<Ax::low>(h, nL),  c.side_depth<Ax::high>(h, nL),
                          c.side_depth<Ax::low>(h, nR),  c.side_depth<Ax::high>(h, nR)};
  if (isolated_pair(depths, c.constants.minimum_depth)) {
    u = 0.0;
    c.cells.D[nL] = c.constants.isolated_depth;
    return;
  }

  // Fluxes of the six other faces from the current velocities: the back face is already
  // updated by this march, the others are not.
  PairFluxes F;
  F.back = given.valid ? given.back : c.face_flux<Ax::back>(h, nL);
  F.forward = c.face_flux<Ax::forward>(h, nR);
  F.low_L = given.valid ? given.low : c.face_flux<Ax::low>(h, nL);
  F.high_L = given.valid ? given.high : c.face_flux<Ax::high>(h, nL);
  F.low_R = c.face_flux<Ax::low>(h, nR);
  F.high_R = c.face_flux<Ax::high>(h, nR);
  const PairFluxes computed = F;
  bool touched = false;
  if (c.break_inflows_apply(L.i)) {
    touched = apply_breaks_and_outer_faces<A>(c, L, R, nL, nR, s == first, s + 1 == last, F);
  }

  if (c.code_slots<Ax::forward>()[nL] != 0) {
    u = inner_structure_velocity<A>(c, L, R);
  } else {
    u = momentum_velocity<false>(c, nL, nR, hf, F, u);
  }
  // A pair without breaks or outer faces changed no velocity but u: the depth of L takes the
  // fluxes computed above, and only the face ahead is new.
  if (touched) return update_cell_depth(c, h, nL, L.i);
  const double ahead = c.face_flux<Ax::forward>(h, nL);
  set_cell_depth(c, h, nL, L.i, by_side<A>(computed.back, ahead, computed.low_L, computed.high_L));
  carry = {shares_forward_flux<A>(c, nL, nR),
           ahead,
           computed.low_R,
           computed.high_R,
           hf,
           c.side_depth<Ax::low>(h, nR),
           c.side_depth<Ax::high>(h, nR)};
}

template void march_cell<SweepAxis::x>(SweepContext&, Cell, int, int, int, MarchCarry&);
template void march_cell<SweepAxis::y>(SweepContext&, Cell, int, int, int, MarchCarry&);

}  // namespace sheetflow::solver_detail
