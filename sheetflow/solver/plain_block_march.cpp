#include "sheetflow/solver/plain_block_march.h"

#include <cmath>

#include "sheetflow/solver/face_formulas.h"

namespace sheetflow::solver_detail {
namespace {

// Every part of a test is worked out, so that no branch stops the vector instructions, and
// tests are kept as 1.0 (true) or 0.0, the width of the values. Lane is 1 when Adjacent, which
// is the y march: along the march is then north, across it east.

// The momentum rule up to its power (face_formulas.h) with every open fraction 1, for cell L
// and the cell R ahead of it, from the face depth hf, the face depths and fluxes of the six
// faces around the pair and the velocity u of the face ahead; stored for lane k.
[[gnu::always_inline]] inline void store_terms(PlainBlockTerms& t, int k,
                                               const PairCells& cells, double hf, double u,
                                               const PairFluxes& depths, const PairFluxes& F,
                                               const SweepConstants& f) {
  const bool wet_face = !(hf <= f.minimum_depth);
  const bool isolated = wet_face & isolated_pair(depths, f.minimum_depth);
  const MomentumTerms mt = momentum_terms(cells, hf, u, F, 1.0, 1.0, 1.0, f);
  const bool moves = wet_face & !isolated & !mt.dry_side;
  t.needs_power[k] = moves ? 1.0 : 0.0;
  t.steep[k] = (moves & mt.steep) ? 1.0 : 0.0;
  t.hf[k] = hf;
  t.power[k] = 1.0;
  t.steep_velocity[k] = 0.0;
  t.S[k] = mt.S;
  t.n_squared[k] = mt.divisor;
  t.L_dry[k] = mt.L_dry ? 1.0 : 0.0;
  t.R_dry[k] = mt.R_dry ? 1.0 : 0.0;
  t.back_flux[k] = F.back;
  t.low_flux[k] = F.low_L;
  t.high_flux[k] = F.high_L;
  t.isolated[k] = isolated ? 1.0 : 0.0;
  t.h[k] = cells.hL;
  t.r[k] = cells.rL;
}

// For cells side by side (the y march): every value read from the arrays.
[[gnu::always_inline]] inline void terms_adjacent(const PlainBlockStep& c,
                                                  const SweepConstants& constants,
                                                  PlainBlockTerms& __restrict t) {
  // A copy the stores below cannot alias, so that its values stay in registers.
  const SweepConstants f = constants;
  const double* h = c.h;
  const std::ptrdiff_t along = c.along, across = c.across;
  const double theta = f.theta;
  // Unrolled twice, so that the two sets of four lanes of a block are worked on side by side
  // and the divisions of one overlap with those of the other.
#pragma GCC unroll 2
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k, R = L + along;
    const double hL = h[L], hR = h[R];
    const double hf = face_depth(theta, hL, hR);
    PairFluxes depths;
    depths.back = face_depth(theta, h[L - along], hL);
    depths.forward = face_depth(theta, hR, h[R + along]);
    depths.low_L = face_depth(theta, h[L - across], hL);
    depths.high_L = face_depth(theta, hL, h[L + across]);
    depths.low_R = face_depth(theta, h[R - across], hR);
    depths.high_R = face_depth(theta, hR, h[R + across]);

    PairFluxes F;
    F.back = face_flux(1.0, depths.back, c.ahead[L - along]);
    F.forward = face_flux(1.0, depths.forward, c.ahead[R]);
    F.low_L = face_flux(1.0, depths.low_L, c.across_faces[L - across]);
    F.high_L = face_flux(1.0, depths.high_L, c.across_faces[L]);
    F.low_R = face_flux(1.0, depths.low_R, c.across_faces[R - across]);
    F.high_R = face_flux(1.0, depths.high_R, c.across_faces[R]);
    const PairCells cells{hL, hR, c.Z[L], c.Z[R], c.r[L], c.r[R], c.xman[L], c.xman[R]};
    store_terms(t, k, cells, hf, c.ahead[L], depths, F, f);
  }
}

// For cells apart (the x march), the carry of the step before the first: L's values, the
// depths and fluxes of its faces and the velocities of its back face and face ahead, worked
// out as the step before would have handed them on.
[[gnu::always_inline]] inline void carry_start(const PlainBlockStep& c,
                                               const SweepConstants& constants,
                                               PlainBlockCarry& __restrict carry) {
  const SweepConstants f = constants;
  const double* h = c.h;
  const std::ptrdiff_t lane = c.lane, along = c.along, across = c.across;
  const double theta = f.theta;
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane, R = L + along;
    const double hL = h[L], hR = h[R];
    carry.hL[k] = hL;
    carry.hR[k] = hR;
    carry.back_depth[k] = face_depth(theta, h[L - along], hL);
    carry.face_depth[k] = face_depth(theta, hL, hR);
    carry.low_depth[k] = face_depth(theta, h[L - across], hL);
    carry.high_depth[k] = face_depth(theta, hL, h[L + across]);
    carry.low_flux[k] = face_flux(1.0, carry.low_depth[k], c.across_faces[L - across]);
    carry.high_flux[k] = face_flux(1.0, carry.high_depth[k], c.across_faces[L]);
    carry.Z[k] = c.Z[L];
    carry.r[k] = c.r[L];
    carry.xman[k] = c.xman[L];
    carry.u[k] = c.ahead[L];
    carry.back_velocity[k] = c.ahead[L - along];
  }
}

// For cells apart (the x march): L's values from the carry, R's read from the arrays and
// handed on.
[[gnu::always_inline]] inline void terms_apart(const PlainBlockStep& c,
                                               const SweepConstants& constants,
                                               PlainBlockTerms& __restrict t,
                                               PlainBlockCarry& __restrict carry) {
  const SweepConstants f = constants;
  const double* h = c.h;
  const std::ptrdiff_t lane = c.lane, along = c.along, across = c.across;
  const double theta = f.theta;
  // Unrolled twice, so that the two sets of four lanes of a block are worked on side by side
  // and the divisions of one overlap with those of the other.
#pragma GCC unroll 2
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane, R = L + along;
    const double hL = carry.hL[k], hR = carry.hR[k], h_ahead = h[R + along];
    const double hf = carry.face_depth[k];
    PairFluxes depths;
    depths.back = carry.back_depth[k];
    depths.forward = face_depth(theta, hR, h_ahead);
    depths.low_L = carry.low_depth[k];
    depths.high_L = carry.high_depth[k];
    depths.low_R = face_depth(theta, h[R - across], hR);
    depths.high_R = face_depth(theta, hR, h[R + across]);

    PairFluxes F;
    const double u_forward = c.ahead[R];
    F.back = face_flux(1.0, depths.back, carry.back_velocity[k]);
    F.forward = face_flux(1.0, depths.forward, u_forward);
    F.low_L = carry.low_flux[k];
    F.high_L = carry.high_flux[k];
    F.low_R = face_flux(1.0, depths.low_R, c.across_faces[R - across]);
    F.high_R = face_flux(1.0, depths.high_R, c.across_faces[R]);
    const PairCells cells{hL, hR, carry.Z[k], c.Z[R], carry.r[k], c.r[R], carry.xman[k], c.xman[R]};
    store_terms(t, k, cells, hf, carry.u[k], depths, F, f);

    carry.hL[k] = hR;
    carry.hR[k] = h_ahead;
    carry.back_depth[k] = hf;
    carry.face_depth[k] = depths.forward;
    carry.low_depth[k] = depths.low_R;
    carry.high_depth[k] = depths.high_R;
    carry.low_flux[k] = F.low_R;
    carry.high_flux[k] = F.high_R;
    carry.Z[k] = cells.zR;
    carry.r[k] = cells.rR;
    carry.xman[k] = cells.nR;
    carry.u[k] = u_forward;
  }
}

// The velocity of the face ahead from the power (momentum_finish); a cell that does not move
// water has none. Then the cell's depth (cell_depth), the flux ahead being hf u, or the
// isolated depth.
template <bool Adjacent>
[[gnu::always_inline]] inline void finish(const PlainBlockStep& c, const SweepConstants& constants,
                                          const PlainBlockTerms& t,
                                          double* __restrict back_velocity) {
  // A copy the stores below cannot alias, so that its values stay in registers.
  const SweepConstants f = constants;
  const std::ptrdiff_t lane = Adjacent ? 1 : c.lane;
  const double isolated_depth = f.isolated_depth;
  double* __restrict ahead = c.ahead;
  double* __restrict D = c.D;
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane;
    MomentumTerms mt;
    mt.S = t.S[k];
    mt.divisor = t.n_squared[k];
    mt.L_dry = t.L_dry[k] != 0.0;
    mt.R_dry = t.R_dry[k] != 0.0;
    mt.dry_side = false;
    mt.steep = t.steep[k] != 0.0;
    const double moved = momentum_finish(t.power[k], mt, t.steep_velocity[k], f);
    const double u = t.needs_power[k] != 0.0 ? moved : 0.0;
    ahead[L] = u;
    if constexpr (!Adjacent) back_velocity[k] = u;
    const double flux_ahead = face_flux(1.0, t.hf[k], u);
    const CellFluxes F =
        Adjacent ? CellFluxes{t.low_flux[k], t.high_flux[k], t.back_flux[k], flux_ahead}
                 : CellFluxes{t.back_flux[k], flux_ahead, t.low_flux[k], t.high_flux[k]};
    const double depth = cell_depth(t.h[k], t.r[k], 1.0, F, f);
    D[L] = t.isolated[k] != 0.0 ? isolated_depth : depth;
  }
}

// Each pass is built for AVX2 and for the plain x86-64 instructions, and the caller says which
// runs. Only element-wise IEEE operations, sqrt included, so both give the same bits.
[[gnu::target("avx2")]] void terms_adjacent_avx2(const PlainBlockStep& cells,
                                                 const SweepConstants& f, PlainBlockTerms& t) {
  terms_adjacent(cells, f, t);
}
void terms_adjacent_baseline(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockTerms& t) {
  terms_adjacent(cells, f, t);
}
[[gnu::target("avx2")]] void carry_start_avx2(const PlainBlockStep& cells, const SweepConstants& f,
                                              PlainBlockCarry& carry) {
  carry_start(cells, f, carry);
}
void carry_start_baseline(const PlainBlockStep& cells, const SweepConstants& f,
                          PlainBlockCarry& carry) {
  carry_start(cells, f, carry);
}
[[gnu::target("avx2")]] void terms_apart_avx2(const PlainBlockStep& cells, const SweepConstants& f,
                                              PlainBlockTerms& t, PlainBlockCarry& carry) {
  terms_apart(cells, f, t, carry);
}
void terms_apart_baseline(const PlainBlockStep& cells, const SweepConstants& f, PlainBlockTerms& t,
                          PlainBlockCarry& carry) {
  terms_apart(cells, f, t, carry);
}
template <bool Adjacent>
[[gnu::target("avx2")]] void finish_avx2(const PlainBlockStep& cells, const SweepConstants& f,
                                         const PlainBlockTerms& t, double* back_velocity) {
  finish<Adjacent>(cells, f, t, back_velocity);
}
template <bool Adjacent>
void finish_baseline(const PlainBlockStep& cells, const SweepConstants& f, const PlainBlockTerms& t,
                     double* back_velocity) {
  finish<Adjacent>(cells, f, t, back_velocity);
}

}  // namespace

void plain_block_terms_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? terms_adjacent_avx2(cells, f, t) : terms_adjacent_baseline(cells, f, t);
}
void plain_block_carry_start(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockCarry& carry, VectorBuild build) {
  run_avx2(build) ? carry_start_avx2(cells, f, carry) : carry_start_baseline(cells, f, carry);
}
void plain_block_terms_apart(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockTerms& t, PlainBlockCarry& carry, VectorBuild build) {
  run_avx2(build) ? terms_apart_avx2(cells, f, t, carry) : terms_apart_baseline(cells, f, t, carry);
}
void plain_block_finish_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                 const PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? finish_avx2<true>(cells, f, t, nullptr)
                  : finish_baseline<true>(cells, f, t, nullptr);
}
void plain_block_finish_apart(const PlainBlockStep& cells, const SweepConstants& f,
                              const PlainBlockTerms& t, PlainBlockCarry& carry, VectorBuild build) {
  run_avx2(build) ? finish_avx2<false>(cells, f, t, carry.back_velocity)
                  : finish_baseline<false>(cells, f, t, carry.back_velocity);
}

}  // namespace sheetflow::solver_detail
