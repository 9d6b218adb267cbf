#include "sheetflow/solver/sweep_march.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/cross_face_batch.h"
#include "sheetflow/solver/library_pow.h"
#include "sheetflow/solver/plain_block_march.h"
#include "sheetflow/solver/structure_faces.h"

namespace sheetflow::solver_detail {
namespace {

struct Cell {
  int i, j;
};

template <Side S>
Cell neighbour(Cell c) {
  return {c.i + SideOf<S>::di, c.j + SideOf<S>::dj};
}

// Doubled index of side S of a cell.
template <Side S>
struct Face {
  explicit Face(Cell c) : i(2 * c.i + SideOf<S>::di), j(2 * c.j + SideOf<S>::dj) {}
  int i, j;
};

// Of two values for the x and the y direction, the one along the march and the one across.
template <SweepAxis A>
double along(double x_value, double y_value) {
  return A == SweepAxis::x ? x_value : y_value;
}
template <SweepAxis A>
double across(double x_value, double y_value) {
  return A == SweepAxis::x ? y_value : x_value;
}

template <SweepAxis A>
double along_length(const SweepContext& c) {
  return along<A>(c.cell_dx, c.cell_dy);
}
template <SweepAxis A>
double across_length(const SweepContext& c) {
  return across<A>(c.cell_dx, c.cell_dy);
}

// First or last cell of the run across the march that contains the cell.
template <SweepAxis A>
bool first_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.first_in_column_run : o.first_in_row_run;
}
template <SweepAxis A>
bool last_across(const CellOpenFractions& o) {
  return A == SweepAxis::x ? o.last_in_column_run : o.last_in_row_run;
}

// Fluxes through the six faces around the pair L, R other than the face between them.
struct PairFluxes {
  double back = 0.0;                 // back face of L (west in x, south in y)
  double forward = 0.0;              // forward face of R
  double low_L = 0.0, high_L = 0.0;  // across the march, of L
  double low_R = 0.0, high_R = 0.0;  // across the march, of R

  // A non-zero break or outer-face sum replaces its flux.
  void replace_by(const PairFluxes& sums) {
    if (sums.back != 0.0) back = sums.back;
    if (sums.forward != 0.0) forward = sums.forward;
    if (sums.low_L != 0.0) low_L = sums.low_L;
    if (sums.high_L != 0.0) high_L = sums.high_L;
    if (sums.low_R != 0.0) low_R = sums.low_R;
    if (sums.high_R != 0.0) high_R = sums.high_R;
  }
};

// Break inflows of the pair: L takes its back and cross faces, R its forward and cross
// faces; inflow through a positive-side face (east, north) carries sign_factor.
template <SweepAxis A>
void sum_pair_breaks(const SweepContext& c, Cell L, Cell R, PairFluxes& sums) {
  using Ax = Axis<A>;
  const double sp_L = c.ws.open(L.i, L.j).sqrt_p;
  for (int k = c.ws.first_break(L.i, L.j); k != 0; k = c.ws.next_break(k)) {
    const double with = break_inflow(sp_L, c.dike_coefficient, c.dike_value(k));
    const double against =
        break_inflow_against(sp_L, c.dike_coefficient, c.dike_value(k), c.sign_factor);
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
    const double with = break_inflow(sp_R, c.dike_coefficient, c.dike_value(k));
    const double against =
        break_inflow_against(sp_R, c.dike_coefficient, c.dike_value(k), c.sign_factor);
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
                           c.cell_dx};
  const double h = c.depth_after_sweep(inside.i, inside.j);
  double v = structure_velocity(c, face);
  v = keep_outflow(v, SideOf<S>::positive, h, c.minimum_depth);
  v = cap_velocity(v, c.flow_limit);
  c.velocity<S>()(f.i, f.j) = v;
  sum += c.sqrt_receiving<S>(c.index(inside.i, inside.j), h * v) * v * h;
  return true;
}

// Break inflows and outer faces with structures replace the fluxes around the pair. Returns
// whether the pair has a break record or an outer face with structures, that is whether a
// flux or a velocity around it may have changed.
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

// Whether velocity v, positive from the lower-index cell towards the higher, would carry
// water out of a dry cell: out of the higher one when v <= 0, out of the lower one when v >= 0.
bool leaves_dry_cell(double v, bool low_dry, bool high_dry) {
  return (high_dry && v <= 0.0) || (low_dry && v >= 0.0);
}

// No flow out of a dry cell, and |u| at most flow_limit.
double wet_dry_and_cap(const SweepContext& c, double u, bool L_dry, bool R_dry) {
  if (leaves_dry_cell(u, L_dry, R_dry)) return 0.0;
  return cap_velocity(u, c.flow_limit);
}

// Which face a steep-flow velocity is for: the face ahead in the march, from the depths at
// the start of the sweep, or a face across the march, from the march's depths.
enum class FaceOfSweep { along, across };

// Velocity of the face between cells a (the lower index) and b on steep or fast flow: the
// hydraulic-radius velocity of the level slope, with Rh = dx h / (2h + dx) of the pair's mean
// depth, out of the cell that lies higher (negative towards a); none out of a dry cell. Rarely
// needed, so kept out of the callers, and read from the arrays rather than kept across their
// calls of pow.
template <SweepAxis A, FaceOfSweep Which>
[[gnu::noinline]] double steep_flow_velocity(const SweepContext& c, std::ptrdiff_t a,
                                             std::ptrdiff_t b) {
  const CellSlots& cells = c.cells;
  const double* h = Which == FaceOfSweep::along ? cells.h : cells.h_march;
  const double length = Which == FaceOfSweep::along ? along_length<A>(c) : across_length<A>(c);
  const double h_a = h[a], h_b = h[b];
  const double eta_a = cells.Z[a] + h_a, eta_b = cells.Z[b] + h_b;
  const double n_mean = (cells.xman[a] + cells.xman[b]) / 2.0;
  const double h_mean = (h_a + h_b) / 2.0;
  const double Rh = c.cell_dx * h_mean / (2.0 * h_mean + c.cell_dx);
  const double slope = std::fabs(eta_a - eta_b) / length;
  if (eta_b > eta_a) {
    return h_b <= c.minimum_depth ? 0.0 : -library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
  }
  return h_a <= c.minimum_depth ? 0.0 : library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
}

// Velocity of the face between L and R from the level difference the half step leaves,
// with convection and rain terms, by Manning friction or, on steep or fast flow, by the
// hydraulic-radius velocity of the level slope.
// Between two plain cells p = sqrt(p) = 1, and every product or quotient by them is left out:
// multiplying or dividing by 1 changes no bit.
template <SweepAxis A, bool Plain>
double momentum_velocity(const SweepContext& c, std::ptrdiff_t L, std::ptrdiff_t R, double hf,
                         const PairFluxes& F, double u) {
  const CellSlots& a = c.cells;
  const double dl = along_length<A>(c);
  const double dc = across_length<A>(c);
  const double hL = a.h[L], hR = a.h[R];
  const double zL = a.Z[L], zR = a.Z[R];
  const double rL = a.r[L], rR = a.r[R];
  const CellOpenFractions& oL = a.open[L];
  const CellOpenFractions& oR = a.open[R];
  const double p_mean = Plain ? 1.0 : (oL.p + oR.p) / 2.0;

  // A = p (hR - hL) + tau [(FhL - FlL - FhR + FlR)/d_across - (Fback + Fforward)/d_along]
  const double level_difference = Plain ? hR - hL : p_mean * (hR - hL);
  const double A_level =
      level_difference +
      c.tau * ((F.high_L - F.low_L - F.high_R + F.low_R) / dc - (F.back + F.forward) / dl);
  // C = sqrt(pc) hf dt u / d_along, left out for deep slow water.
  double C = 0.0;
  if (!(hL >= kDeepSlowDepth && u <= kDeepSlowVelocity)) {
    const double transport = hf * c.time_step * u / dl;
    if constexpr (Plain) {
      C = transport;
    } else {
      const double sp_c = transport >= 0.0 ? oR.sqrt_p : oL.sqrt_p;
      C = sp_c * hf * c.time_step * u / dl;
    }
  }
  // S = [-A + p (zL - zR) - C - tau (rR - rL)]/d_along - u ((rL + rR)/2)/hf/g p
  const double ground_difference = Plain ? zL - zR : p_mean * (zL - zR);
  const double friction_of_rain = u * ((rL + rR) / 2.0) / hf / kGravity;
  const double S = (-A_level + ground_difference - C - c.tau * (rR - rL)) / dl -
                   (Plain ? friction_of_rain : friction_of_rain * p_mean);
  const bool L_dry = hL <= c.minimum_depth, R_dry = hR <= c.minimum_depth;
  if (leaves_dry_cell(S, L_dry, R_dry)) return 0.0;

  // Steep or fast flow is decided from values known before the power below, as are the dry
  // sides above: every floating-point register is lost across the call, so as few values as
  // possible are kept across it.
  const double eta_L = zL + hL, eta_R = zR + hR;
  const double G = std::fabs(eta_L - eta_R) / dl;
  const double travel = c.time_step * std::fabs(u);
  const bool steep = G > c.slope_limit ||
                     kFastFlowFactor * (travel * travel) / c.fast_flow_area > 1.0 ||
                     (zL + zR) / 2.0 > c.ground_level_limit ||
                     std::fabs(u) > along<A>(c.crossing_speed_x, c.crossing_speed_y);

  const double n_mean = (a.xman[L] + a.xman[R]) / 2.0;
  // X = hf^(4/3) S / (n^2 p)
  const double n_squared = n_mean * n_mean;
  const double X = library_pow(hf, kFourThirds) * S / (Plain ? n_squared : n_squared * p_mean);
  if (std::fabs(X) <= kNegligible) return 0.0;

  const double v =
      steep ? steep_flow_velocity<A, FaceOfSweep::along>(c, L, R) : X / std::sqrt(std::fabs(X));
  return wet_dry_and_cap(c, v, L_dry, R_dry);
}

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
                           along_length<A>(c)};
  const double v = structure_velocity(c, face);
  return wet_dry_and_cap(c, v, c.depth_after_sweep(L.i, L.j) <= c.minimum_depth,
                         c.depth_after_sweep(R.i, R.j) <= c.minimum_depth);
}

// Depth a cell is left with when the face ahead is wet but every other face of the pair is
// dry: minimum_depth in the x sweep, 0 in the y sweep.
template <SweepAxis A>
double isolated_depth(const SweepContext& c) {
  return A == SweepAxis::x ? c.minimum_depth : 0.0;
}

// The four fluxes of a cell from those of its sides along and across the march.
template <SweepAxis A>
CellFluxes by_side(double back, double forward, double low, double high) {
  if constexpr (A == SweepAxis::x) return {back, forward, low, high};
  return {low, high, back, forward};
}

// Fluxes one cell of the march hands to the next: those through the faces the two share in
// their flux sums (the face between them, and the faces across the march of the next cell,
// which the pair work computes). Valid only while no velocity of those faces has changed.
struct MarchCarry {
  bool valid = false;
  double back = 0.0, low = 0.0, high = 0.0;
  // The face depths of the same faces.
  double back_depth = 0.0, low_depth = 0.0, high_depth = 0.0;
};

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
  if (hf <= c.minimum_depth) {
    u = 0.0;
    return update_cell_depth(c, h, nL, L.i);
  }
  // A wet face between cells whose other six faces are all dry carries nothing.
  const double m = c.minimum_depth;
  if (c.side_depth<Ax::back>(h, nL) <= m && c.side_depth<Ax::high>(h, nR) <= m &&
      c.side_depth<Ax::high>(h, nL) <= m && c.side_depth<Ax::low>(h, nR) <= m &&
      c.side_depth<Ax::forward>(h, nR) <= m && c.side_depth<Ax::low>(h, nL) <= m) {
    u = 0.0;
    c.cells.D[nL] = isolated_depth<A>(c);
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
    u = momentum_velocity<A, false>(c, nL, nR, hf, F, u);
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
  const double m = c.minimum_depth;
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
  if (back_depth <= m && high_depth_R <= m && high_depth_L <= m && low_depth_R <= m &&
      forward_depth <= m && low_depth_L <= m) {
    u = 0.0;
    c.cells.D[nL] = isolated_depth<A>(c);
    return;
  }

  const double* along = c.velocity_slots<Ax::forward>();
  const double* across = c.velocity_slots<Ax::high>();
  PairFluxes F;
  F.back = carried ? carry.back : back_depth * along[c.face_of<Ax::back>(nL)];
  F.forward = forward_depth * along[nR];
  F.low_L = carried ? carry.low : low_depth_L * across[c.face_of<Ax::low>(nL)];
  F.high_L = carried ? carry.high : high_depth_L * across[nL];
  F.low_R = low_depth_R * across[c.face_of<Ax::low>(nR)];
  F.high_R = high_depth_R * across[nR];
  u = momentum_velocity<A, true>(c, nL, nR, hf, F, u);
  const double ahead = hf * u;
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

// Friction-only velocity of the face at doubled index (fi, fj) across the march, between
// cell B (low side, index nB) and the cell T above it, from the new depths; faces with
// structures keep their velocity. Inline in the loops over the faces, which do little else.
template <SweepAxis A>
[[gnu::always_inline]] inline void update_cross_face(SweepContext& c, int fi, int fj,
                                                     std::ptrdiff_t nB) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  // The face is the high side of B, whose slot is B's own.
  if (c.code_slots<Ax::high>()[nB] != 0) return;
  const std::ptrdiff_t nT = nB + c.step<Ax::high>();
  double& out = c.velocity_slots<Ax::high>()[nB];
  const double d = across_length<A>(c);
  const double m = c.minimum_depth;
  const double hB = a.h_march[nB], hT = a.h_march[nT];
  const double v = out;

  const double hm = (hB + hT) / 2.0;
  if (hm <= m) {
    out = 0.0;
    return;
  }
  const double zB = a.Z[nB], zT = a.Z[nT];
  const double fall = (zB + hB) - (zT + hT);
  // S = (eta_B - eta_T)/d - ((rT + rB)/2) v / hm / g
  const double S = fall / d - (a.r[nT] + a.r[nB]) / 2.0 * v / hm / kGravity;
  const bool B_dry = hB <= m, T_dry = hT <= m;
  if ((fall > 0.0 && B_dry) || (fall <= 0.0 && T_dry)) {
    out = 0.0;
    return;
  }
  const double n_mean = (a.xman[nB] + a.xman[nT]) / 2.0;
  // The parts of the steep-flow test that the new velocity does not enter are decided before
  // the power: every floating-point register is lost across the call.
  const bool steep_ground =
      std::fabs(fall) / d > c.slope_limit || (zB + zT) / 2.0 > c.ground_level_limit;
  double w_new = 0.0;
  if (hm < c.level_threshold) {
    // X = hm^(4/3) S / n^2
    const double n_squared = n_mean * n_mean;
    const double X = library_pow(hm, kFourThirds) * S / n_squared;
    const double root = std::sqrt(std::fabs(X));
    if (root <= kNegligible) {
      out = 0.0;
      return;
    }
    w_new = X / root;
  } else {
    // Very deep water: friction on the speed of the face including the mean of the four
    // nearest velocities along the march.
    const double* along = c.velocity_slots<Ax::forward>();
    const double mean_along =
        (along[c.face_index(fi + 1, fj + 1)] + along[c.face_index(fi + 1, fj - 1)] +
         along[c.face_index(fi - 1, fj + 1)] + along[c.face_index(fi - 1, fj - 1)]) /
        4.0;
    const double speed = std::sqrt(mean_along * mean_along + v * v);
    if (speed == 0.0) {
      out = 0.0;
      return;
    }
    w_new = S * library_pow(hm, kFourThirds) / (n_mean * n_mean * speed);
  }
  if (leaves_dry_cell(w_new, B_dry, T_dry)) {
    out = 0.0;
    return;
  }
  const double travel = c.time_step * std::fabs(w_new);
  const bool steep = steep_ground || kFastFlowFactor * (travel * travel) / c.fast_flow_area > 1.0 ||
                     std::fabs(w_new) > across<A>(c.crossing_speed_x, c.crossing_speed_y);
  if (steep) {
    w_new = steep_flow_velocity<A, FaceOfSweep::across>(c, nB, nT);
    if (leaves_dry_cell(w_new, B_dry, T_dry)) {
      out = 0.0;
      return;
    }
  }
  out = cap_velocity(w_new, c.flow_limit);
}

// The faces across the march of the `count` cells from n0 = cell (i0, j), along its row, at
// most kCrossBatch: the batch update sets those that friction alone sets, and the rest are
// updated one at a time. Cells last in their column run have no such face when
// skip_column_ends.
template <SweepAxis A>
void update_cross_face_run(SweepContext& c, std::ptrdiff_t n0, int i0, int j, int count,
                           bool skip_column_ends) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  auto update_one = [&](int k) {
    const int i = i0 + k;
    if constexpr (A == SweepAxis::x) {
      update_cross_face<A>(c, 2 * i, 2 * j + 1, n0 + k);
    } else {
      update_cross_face<A>(c, 2 * i + 1, 2 * j, n0 + k);
    }
  };
  if (!c.ws.batched_paths) {
    for (int k = 0; k < count; ++k) {
      if (!(skip_column_ends && a.open[n0 + k].last_in_column_run)) update_one(k);
    }
    return;
  }
  const std::ptrdiff_t up = c.step<Ax::high>();
  const CrossFaceBatch batch{a.h_march + n0,
                             a.h_march + n0 + up,
                             a.Z + n0,
                             a.Z + n0 + up,
                             a.r + n0,
                             a.r + n0 + up,
                             a.xman + n0,
                             a.xman + n0 + up,
                             c.velocity_slots<Ax::high>() + n0,
                             c.code_slots<Ax::high>() + n0,
                             a.open + n0,
                             skip_column_ends,
                             count};
  const CrossFaceLimits limits{
      across_length<A>(c), c.minimum_depth,
      c.slope_limit,       c.ground_level_limit,
      c.level_threshold,   c.time_step,
      c.fast_flow_area,    across<A>(c.crossing_speed_x, c.crossing_speed_y),
      c.flow_limit};
  const LeftOverFaces left_over = update_cross_face_batch(batch, limits, c.ws.vector_build);
  for (int q = 0; q < left_over.count; ++q) update_one(left_over.face[q]);
}

// The faces across the march of the `count` cells from cell (i0, j) along its row.
template <SweepAxis A>
void update_cross_faces_along_row(SweepContext& c, int i0, int j, int count,
                                  bool skip_column_ends) {
  for (int k = 0; k < count; k += kCrossBatch) {
    update_cross_face_run<A>(c, c.index(i0 + k, j), i0 + k, j, std::min(kCrossBatch, count - k),
                             skip_column_ends);
  }
}

// Marches the cells first .. last of a run on `line` (its row in the x sweep, its column in
// the y sweep) that the sweep visits, by the plain path throughout when every cell of the run
// is plain.
template <SweepAxis A>
void march_run(SweepContext& c, int line, int first, int last, bool plain) {
  const Span visit =
      A == SweepAxis::x ? c.row_visit(line, first, last) : c.column_visit(line, first, last);
  MarchCarry carry;
  if (plain) {
    const std::ptrdiff_t step = c.step<Axis<A>::forward>();
    std::ptrdiff_t n = A == SweepAxis::x ? c.index(visit.from, line) : c.index(line, visit.from);
    for (int s = visit.from; s <= visit.to; ++s, n += step) {
      march_plain_cell<A>(c, n, s == last, carry);
    }
    return;
  }
  for (int s = visit.from; s <= visit.to; ++s) {
    const Cell L = A == SweepAxis::x ? Cell{s, line} : Cell{line, s};
    march_pair<A>(c, L, s, first, last, carry);
  }
}

}  // namespace

template <SweepAxis A>
PlainMarchFormula plain_march_formula(const SweepContext& c) {
  return {c.theta,
          c.minimum_depth,
          c.tau,
          c.time_step,
          along_length<A>(c),
          across_length<A>(c),
          c.slope_limit,
          c.ground_level_limit,
          c.fast_flow_area,
          along<A>(c.crossing_speed_x, c.crossing_speed_y),
          c.flow_limit,
          isolated_depth<A>(c)};
}

// The march over the `count` plain cells from n0 that a block of runs side by side reaches at
// one step, one cell per run and none the last of its run (see plain_block_march.h): cells next
// to each other on a row in the y march, a grid row apart in the x march. The powers and the
// steep-flow velocities are worked out between the two passes.
template <SweepAxis A>
void march_plain_block_step(SweepContext& c, const PlainMarchFormula& formula, std::ptrdiff_t n0,
                            int count) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  const std::ptrdiff_t lane = c.step<Ax::high>(), along = c.step<Ax::forward>();
  const PlainBlockStep cells{a.h + n0,
                             a.Z + n0,
                             a.r + n0,
                             a.xman + n0,
                             a.D + n0,
                             c.velocity_slots<Ax::forward>() + n0,
                             c.velocity_slots<Ax::high>() + n0,
                             lane,
                             along,
                             lane,
                             count};
  PlainBlockTerms terms;
  if constexpr (A == SweepAxis::y) {
    plain_block_terms_adjacent(cells, formula, terms, c.ws.vector_build);
  } else {
    plain_block_terms_apart(cells, formula, terms, c.ws.vector_build);
  }
  for (int k = 0; k < count; ++k) {
    if (terms.needs_power[k] == 0.0) continue;
    terms.power[k] = library_pow(terms.hf[k], kFourThirds);
    if (terms.steep[k] != 0.0) {
      const std::ptrdiff_t L = n0 + k * lane;
      terms.steep_velocity[k] = steep_flow_velocity<A, FaceOfSweep::along>(c, L, L + along);
    }
  }
  if constexpr (A == SweepAxis::y) {
    plain_block_finish_adjacent(cells, formula, terms, c.ws.vector_build);
  } else {
    plain_block_finish_apart(cells, formula, terms, c.ws.vector_build);
  }
}

// Whether row runs k0 .. k1 stand side by side in adjacent rows, over the same columns, with
// every cell plain: the x march then takes them a column at a time.
bool row_runs_side_by_side(const SweepContext& c, int k0, int k1) {
  if (!c.ws.batched_paths || !c.ws.runs_independent || k1 == k0) return false;
  for (int k = k0; k <= k1; ++k) {
    if (c.ws.row_run_plain(k) == 0 || c.NDX(k) != c.NDX(k0) + (k - k0) ||
        c.NDXX(k, 1) != c.NDXX(k0, 1) || c.NDXX(k, 2) != c.NDXX(k0, 2)) {
      return false;
    }
  }
  return true;
}

template <>
void march_runs<SweepAxis::x>(SweepContext& c) {
  const PlainMarchFormula formula = plain_march_formula<SweepAxis::x>(c);
  const int blocks = (c.NDX1 + kBlockLanes - 1) / kBlockLanes;
#pragma omp for schedule(static)
  for (int b = 0; b < blocks; ++b) {
    const int k0 = 1 + b * kBlockLanes, k1 = std::min(c.NDX1, k0 + kBlockLanes - 1);
    if (!row_runs_side_by_side(c, k0, k1)) {
      for (int k = k0; k <= k1; ++k) {
        march_run<SweepAxis::x>(c, c.NDX(k), c.NDXX(k, 1), c.NDXX(k, 2),
                                c.ws.row_run_plain(k) != 0);
      }
      continue;
    }
    const int j0 = c.NDX(k0), first = c.NDXX(k0, 1), last = c.NDXX(k0, 2);
    // The columns that any row of the block visits.
    Span visit = c.row_visit(j0, first, last);
    for (int k = k0 + 1; k <= k1; ++k) {
      const Span row = c.row_visit(c.NDX(k), first, last);
      visit = {std::min(visit.from, row.from), std::max(visit.to, row.to)};
    }
    for (int i = visit.from; i <= std::min(visit.to, last - 1); ++i) {
      march_plain_block_step<SweepAxis::x>(c, formula, c.index(i, j0), k1 - k0 + 1);
    }
    if (visit.to < last) continue;
    // The last cells, whose faces ahead are outer faces, one at a time; the columns before
    // handed nothing on.
    for (int k = k0; k <= k1; ++k) {
      MarchCarry none;
      march_plain_cell<SweepAxis::x>(c, c.index(last, c.NDX(k)), true, none);
    }
  }
}

// Asks the cache for the values of columns i0 .. i1 on line j of `g`, when the line exists.
template <class T>
void prefetch_line(const Grid2<T>& g, int i0, int i1, int j) {
  if (j > g.hi2()) return;
  constexpr std::uintptr_t kLine = 64;
  const auto first = reinterpret_cast<std::uintptr_t>(&g(i0, j)) & ~(kLine - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(&g(i1, j) + 1);
  for (std::uintptr_t line = first; line < end; line += kLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(line));
  }
}

// Rows ahead of the y march whose values are fetched before the march reaches them: the
// rows of a block lie a whole grid row apart, a stride the hardware does not foresee.
constexpr int kPrefetchRows = 2;

// Fetches what the cells of columns NDY(k0) .. NDY(k1) read on row j + kPrefetchRows: their
// cell values and the slots of their west, east and north faces (the south faces are the
// north faces of the row before).
void prefetch_column_block_row(const SweepContext& c, int j, int k0, int k1) {
  int i0 = c.NDY(k0), i1 = i0;
  for (int k = k0 + 1; k <= k1; ++k) {
    i0 = std::min(i0, c.NDY(k));
    i1 = std::max(i1, c.NDY(k));
  }
  if (i1 - i0 >= 2 * kColumnBlock) return;  // scattered runs: nothing shared to fetch
  const int ahead = j + kPrefetchRows;
  const std::array<const Grid2<double>*, 5> cell_values{&c.Z, &c.xman, &c.r, &c.depth_after_sweep,
                                                        &c.D};
  for (const Grid2<double>* g : cell_values) {
    prefetch_line(*g, i0, i1, ahead);
  }
  prefetch_line(c.ws.open, i0, i1, ahead);
  prefetch_line(c.ws.first_break, i0, i1, ahead);
  // Face (2I+1, 2J) or (2I, 2J+1) has slot (I, J): x faces of the columns fill slots
  // i0-1 .. i1, y faces slots i0 .. i1.
  prefetch_line(c.U.slots(), i0 - 1, i1, ahead);
  prefetch_line(c.face_code.x.slots(), i0 - 1, i1, ahead);
  prefetch_line(c.V.slots(), i0, i1, ahead);
  prefetch_line(c.face_code.y.slots(), i0, i1, ahead);
}

template <>
void march_runs<SweepAxis::y>(SweepContext& c) {
  if (!c.ws.runs_independent) {
    // Runs that may depend on each other march one after the other, in list order.
    for (int k = 1; k <= c.NDY1; ++k) {
      march_run<SweepAxis::y>(c, c.NDY(k), c.NDYY(k, 1), c.NDYY(k, 2),
                              c.ws.column_run_plain(k) != 0);
    }
    return;
  }
  // Per slot of the block: the run's carry, column, rows and whether all its cells are plain,
  // the latter read once per block.
  struct RunOfSlot {
    MarchCarry carry;
    int column = 0, first = 0, last = 0;
    int from = 0;  // the first cell the sweep visits
    bool plain = false;
  };
  std::array<RunOfSlot, kColumnBlock> runs;
  int block_start = 0;
  // Whether the block's runs stand side by side in adjacent columns, over the same rows, with
  // every cell plain: its rows are then marched a whole row at a time.
  bool by_rows = false;
  const PlainMarchFormula formula = plain_march_formula<SweepAxis::y>(c);
  visit_column_blocks<1>(
      c.NDY1, [&](int k) { return column_run_visit(c, k).from; },
      [&](int k) { return column_run_visit(c, k).to; },
      [&](int, int j, int slot) {
        RunOfSlot& run = runs[slot];
        if (j == run.from) run.carry = MarchCarry{};
        if (run.plain) {
          march_plain_cell<SweepAxis::y>(c, c.index(run.column, j), j == run.last, run.carry);
        } else {
          march_pair<SweepAxis::y>(c, {run.column, j}, j, run.first, run.last, run.carry);
        }
      },
      [&](int j, int k0, int k1) {
        if (k0 != block_start) {
          block_start = k0;
          by_rows = c.ws.batched_paths;
          for (int k = k0; k <= k1; ++k) {
            RunOfSlot& run = runs[k - k0];
            run.column = c.NDY(k);
            run.first = c.NDYY(k, 1);
            run.last = c.NDYY(k, 2);
            run.from = column_run_visit(c, k).from;
            run.plain = c.ws.column_run_plain(k) != 0;
            by_rows = by_rows && run.plain && run.column == runs[0].column + (k - k0) &&
                      run.first == runs[0].first && run.last == runs[0].last;
          }
        }
        prefetch_column_block_row(c, j, k0, k1);
        if (!by_rows) return false;
        if (j == runs[0].last) {
          // The last cells, whose faces ahead are outer faces, one at a time; the rows before
          // handed nothing on.
          for (int k = k0; k <= k1; ++k) runs[k - k0].carry = MarchCarry{};
          return false;
        }
        march_plain_block_step<SweepAxis::y>(c, formula, c.index(runs[0].column, j), k1 - k0 + 1);
        return true;
      });
}

// After the x march: the interior y faces (jj, ii) of every column run, between the cells
// (jj/2, (ii-1)/2) below and (jj/2, (ii+1)/2) above.
template <>
void update_cross_faces<SweepAxis::x>(SweepContext& c) {
  // Each face update reads and writes only its own face velocity, so any order gives the
  // same values.
  if (c.ws.runs_independent && c.ws.runs_hold_same_cells) {
    // The face lists then match the runs, and every cell of a column run lies in a row run:
    // the faces are the north faces of the cells of the row runs that are not the last of
    // their column run, visited along the rows, the order the arrays are stored in.
#pragma omp for schedule(static)
    for (int k = 1; k <= c.NDX1; ++k) {
      const int j = c.NDX(k);
      const int first = c.NDXX(k, 1), last = c.NDXX(k, 2);
      const Span visit = c.row_visit(j, first, last);
      update_cross_faces_along_row<SweepAxis::x>(c, visit.from, j, visit.to - visit.from + 1, true);
    }
    return;
  }
  // A block of face lists in adjacent columns over the same rows has, on each row, the north
  // faces of cells side by side: one batch.
  int block_start = 0;
  bool side_by_side = false;
  // Face ii of list m lies north of the cell on row (ii - 1) / 2 of column NVX(m) / 2; the
  // faces visited are those of the cells the sweep visits, in the list's own parity.
  auto visit = [&](int m) {
    const Span rows = block_column_visit(
        c, m, c.NV, [&](int k) { return c.NVX(k) / 2; }, [&](int k) { return (c.NVXX(k, 1) - 1) / 2; },
        [&](int k) { return (c.NVXX(k, 2) - 1) / 2; });
    const int first = c.NVXX(m, 1), low = 2 * rows.from;
    return Span{low > first ? first + (low - first + 1) / 2 * 2 : first,
                std::min(c.NVXX(m, 2), 2 * rows.to + 2)};
  };
  visit_column_blocks<2>(
      c.NV, [&](int m) { return visit(m).from; }, [&](int m) { return visit(m).to; },
      [&](int m, int ii, int) {
        const int jj = c.NVX(m);
        update_cross_face<SweepAxis::x>(c, jj, ii, c.index(jj / 2, (ii - 1) / 2));
      },
      [&](int ii, int k0, int k1) {
        if (k0 != block_start) {
          block_start = k0;
          side_by_side = c.ws.batched_paths;
          for (int k = k0; k <= k1; ++k) {
            side_by_side = side_by_side && c.NVX(k) == c.NVX(k0) + 2 * (k - k0) &&
                           c.NVXX(k, 1) == c.NVXX(k0, 1) && c.NVXX(k, 2) == c.NVXX(k0, 2);
          }
        }
        if (!side_by_side) return false;
        const int i0 = c.NVX(k0) / 2, j = (ii - 1) / 2;
        update_cross_face_run<SweepAxis::x>(c, c.index(i0, j), i0, j, k1 - k0 + 1, false);
        return true;
      });
}

// After the y march: the interior x faces (jj, ii) of every row run, between the cells
// ((jj-1)/2, ii/2) to the west and ((jj+1)/2, ii/2) to the east.
template <>
void update_cross_faces<SweepAxis::y>(SweepContext& c) {
#pragma omp for schedule(static)
  for (int m = 1; m <= c.NU; ++m) {
    const int ii = c.NUY(m);
    const int first = (c.NUYY(m, 1) - 1) / 2, last = (c.NUYY(m, 2) - 1) / 2;
    const Span visit = c.row_visit(ii / 2, first, last);
    update_cross_faces_along_row<SweepAxis::y>(c, visit.from, ii / 2, visit.to - visit.from + 1,
                                               false);
  }
}

}  // namespace sheetflow::solver_detail
