#include "sheetflow/solver/pair_boundaries.h"

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/structure_faces.h"

namespace sheetflow::solver_detail {
namespace {

// Break inflows of the pair: L takes its back and cross faces, R its forward and cross
// faces; inflow through a positive-side face (east, north) carries sign_factor.
template <SweepAxis A>
void sum_pair_breaks(const SweepContext& c, Cell L, Cell R, PairFluxes& sums) {
  using Ax = Axis<A>;
  const double sp_L = c.ws.open(L.i, L.j).sqrt_p;
  for (int k = c.ws.first_break(L.i, L.j); k != 0; k = c.ws.next_break(k)) {
    const double with = break_inflow(sp_L, c.constants.dike_coefficient, c.dike_value(k));
    const double against = break_inflow_against(sp_L, c.constants.dike_coefficient, c.dike_value(k),
                                                c.constants.sign_factor);
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      const int code = c.dike_table(k, 3 + f);
      if (code == SideOf<Ax::back>::code) sums.back += with;
      if (code == SideOf<Ax::low>::code) sums.low_L += with;
      if (code == SideOf<Ax::high>::code) sums.high_L += against;
    }
  }
  const double sp_R = c.ws.open(R.i, R.j).sqrt_p;
  for (int k = c.ws.first_break(R.i, R.j); k != 0; k = c.ws.next_break(k)) {
    const double with = break_inflow(sp_R, c.constants.dike_coefficient, c.dike_value(k));
    const double against = break_inflow_against(sp_R, c.constants.dike_coefficient, c.dike_value(k),
                                                c.constants.sign_factor);
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      const int code = c.dike_table(k, 3 + f);
      if (code == SideOf<Ax::low>::code) sums.low_R += with;
      if (code == SideOf<Ax::forward>::code) sums.forward += against;
      if (code == SideOf<Ax::high>::code) sums.high_R += against;
    }
  }
}

template <Side S>
void clear_face_code(SweepContext& c, Cell cell) {
  const Face<S> f(cell);
  clear_code(c.codes<S>()(f.i, f.j));
}

// A face that receives a break inflow loses its structures for the rest of the run: the
// faces of the codes the pair uses, whether inner or outer faces.
template <SweepAxis A>
void clear_break_faces(SweepContext& c, Cell L, Cell R) {
  using Ax = Axis<A>;
  for (int k = c.ws.first_break(L.i, L.j); k != 0; k = c.ws.next_break(k)) {
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      const int code = c.dike_table(k, 3 + f);
      if (code == SideOf<Ax::back>::code) clear_face_code<Ax::back>(c, L);
      if (code == SideOf<Ax::low>::code) clear_face_code<Ax::low>(c, L);
      if (code == SideOf<Ax::high>::code) clear_face_code<Ax::high>(c, L);
    }
  }
  for (int k = c.ws.first_break(R.i, R.j); k != 0; k = c.ws.next_break(k)) {
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      const int code = c.dike_table(k, 3 + f);
      if (code == SideOf<Ax::forward>::code) clear_face_code<Ax::forward>(c, R);
      if (code == SideOf<Ax::low>::code) clear_face_code<Ax::low>(c, R);
      if (code == SideOf<Ax::high>::code) clear_face_code<Ax::high>(c, R);
    }
  }
}

// Outer face S of `inside` with structures, evaluated with the cells first and second: the
// velocity that lets water only leave, capped, stored on the face; its flux
// sqrt(receiving open fraction) x velocity x h(inside) is added to `sum`.
template <Side S>
bool evaluate_outer_face(SweepContext& c, Cell inside, Cell first, Cell second, double& sum) {
  const Face<S> f(inside);
  if (c.codes<S>()(f.i, f.j) == 0) return false;
  const StructureFace face{f.i,
                           f.j,
                           first.i,
                           first.j,
                           second.i,
                           second.j,
                           SideOf<S>::x_face,
                           c.xman(inside.i, inside.j),
                           c.Z(inside.i, inside.j),
                           c.constants.cell_dx};
  const double h = c.depth_after_sweep(inside.i, inside.j);
  double v = structure_velocity(c, face);
  v = keep_outflow(v, SideOf<S>::positive, h, c.constants.minimum_depth);
  v = cap_velocity(v, c.constants.flow_limit);
  c.velocity<S>()(f.i, f.j) = v;
  sum += outer_face_flux(c.sqrt_receiving<S>(c.index(inside.i, inside.j), h * v), v, h);
  return true;
}

}  // namespace

template <SweepAxis A>
bool apply_breaks_and_outer_faces(SweepContext& c, Cell L, Cell R, std::ptrdiff_t nL,
                                  std::ptrdiff_t nR, bool L_first, bool R_last, PairFluxes& F) {
  using Ax = Axis<A>;
  bool touched = c.cells.first_break[nL] != 0 || c.cells.first_break[nR] != 0;
  PairFluxes sums;
  if (touched) {
    sum_pair_breaks<A>(c, L, R, sums);
    clear_break_faces<A>(c, L, R);
  }

  // Along the march: both outer faces are evaluated with the pair itself.
  if (R_last) touched |= evaluate_outer_face<Ax::forward>(c, R, L, R, sums.forward);
  if (L_first) touched |= evaluate_outer_face<Ax::back>(c, L, L, R, sums.back);
  // Across the march: with the cell and its inner neighbour of the cross run.
  const CellOpenFractions& oL = c.cells.open[nL];
  if (first_across<A>(oL)) {
    touched |= evaluate_outer_face<Ax::low>(c, L, L, neighbour<Ax::high>(L), sums.low_L);
  }
  if (last_across<A>(oL)) {
    touched |= evaluate_outer_face<Ax::high>(c, L, neighbour<Ax::low>(L), L, sums.high_L);
  }
  const CellOpenFractions& oR = c.cells.open[nR];
  if (first_across<A>(oR)) {
    touched |= evaluate_outer_face<Ax::low>(c, R, R, neighbour<Ax::high>(R), sums.low_R);
  }
  if (last_across<A>(oR)) {
    touched |= evaluate_outer_face<Ax::high>(c, R, neighbour<Ax::low>(R), R, sums.high_R);
  }
  if (touched) F.replace_by(sums);
  return touched;
}

template bool apply_breaks_and_outer_faces<SweepAxis::x>(SweepContext&, Cell, Cell, std::ptrdiff_t,
                                                         std::ptrdiff_t, bool, bool, PairFluxes&);
template bool apply_breaks_and_outer_faces<SweepAxis::y>(SweepContext&, Cell, Cell, std::ptrdiff_t,
                                                         std::ptrdiff_t, bool, bool, PairFluxes&);

}  // namespace sheetflow::solver_detail
