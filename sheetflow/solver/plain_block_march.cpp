#include "sheetflow/solver/plain_block_march.h"

#include <cmath>

#include "sheetflow/solver/face_formulas.h"

namespace sheetflow::solver_detail {
namespace {

// Every part of a test is worked out, so that no branch stops the vector instructions, and
// tests are kept as 1.0 (true) or 0.0, the width of the values. Lane is 1 when Adjacent, which
// is the y march: along the march is then north, across it east.

// For cell L and the cell R ahead of it: the face depth hf, the fluxes of the six faces around
// the pair from the current velocities, and the momentum rule up to its power (face_formulas.h)
// with every open fraction 1.
template <bool Adjacent>
[[gnu::always_inline]] inline void terms(const PlainBlockStep& c, const SweepConstants& constants,
                                         PlainBlockTerms& __restrict t) {
  // A copy the stores below cannot alias, so that its values stay in registers.
  const SweepConstants f = constants;
  const double* h = c.h;
  const std::ptrdiff_t lane = Adjacent ? 1 : c.lane, along = c.along, across = c.across;
  const double theta = f.theta, m = f.minimum_depth;
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane, R = L + along;
    const double hL = h[L], hR = h[R];
    const double hf = face_depth(theta, hL, hR);
    PairFluxes depths;
    depths.back = face_depth(theta, h[L - along], hL);
    depths.forward = face_depth(theta, hR, h[R + along]);
    depths.low_L = face_depth(theta, h[L - across], hL);
    depths.high_L = face_depth(theta, hL, h[L + across]);
    depths.low_R = face_depth(theta, h[R - across], hR);
    depths.high_R = face_depth(theta, hR, h[R + across]);
    const bool wet_face = !(hf <= m);
    const bool isolated = wet_face & isolated_pair(depths, m);

    PairFluxes F;
    F.back = face_flux(1.0, depths.back, c.ahead[L - along]);
    F.forward = face_flux(1.0, depths.forward, c.ahead[R]);
    F.low_L = face_flux(1.0, depths.low_L, c.across_faces[L - across]);
    F.high_L = face_flux(1.0, depths.high_L, c.across_faces[L]);
    F.low_R = face_flux(1.0, depths.low_R, c.across_faces[R - across]);
    F.high_R = face_flux(1.0, depths.high_R, c.across_faces[R]);
    const double u = c.ahead[L];
    const PairCells cells{hL, hR, c.Z[L], c.Z[R], c.r[L], c.r[R], c.xman[L], c.xman[R]};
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
    t.h[k] = hL;
    t.r[k] = cells.rL;
  }
}

// The velocity of the face ahead from the power (momentum_finish); a cell that does not move
// water has none. Then the cell's depth (cell_depth), the flux ahead being hf u, or the
// isolated depth.
template <bool Adjacent>
[[gnu::always_inline]] inline void finish(const PlainBlockStep& c, const SweepConstants& constants,
                                          const PlainBlockTerms& t) {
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
template <bool Adjacent>
[[gnu::target("avx2")]] void terms_avx2(const PlainBlockStep& cells, const SweepConstants& f,
                                        PlainBlockTerms& t) {
  terms<Adjacent>(cells, f, t);
}
template <bool Adjacent>
void terms_baseline(const PlainBlockStep& cells, const SweepConstants& f, PlainBlockTerms& t) {
  terms<Adjacent>(cells, f, t);
}
template <bool Adjacent>
[[gnu::target("avx2")]] void finish_avx2(const PlainBlockStep& cells, const SweepConstants& f,
                                         const PlainBlockTerms& t) {
  finish<Adjacent>(cells, f, t);
}
template <bool Adjacent>
void finish_baseline(const PlainBlockStep& cells, const SweepConstants& f,
                     const PlainBlockTerms& t) {
  finish<Adjacent>(cells, f, t);
}

}  // namespace

void plain_block_terms_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? terms_avx2<true>(cells, f, t) : terms_baseline<true>(cells, f, t);
}
void plain_block_terms_apart(const PlainBlockStep& cells, const SweepConstants& f,
                             PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? terms_avx2<false>(cells, f, t) : terms_baseline<false>(cells, f, t);
}
void plain_block_finish_adjacent(const PlainBlockStep& cells, const SweepConstants& f,
                                 const PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? finish_avx2<true>(cells, f, t) : finish_baseline<true>(cells, f, t);
}
void plain_block_finish_apart(const PlainBlockStep& cells, const SweepConstants& f,
                              const PlainBlockTerms& t, VectorBuild build) {
  run_avx2(build) ? finish_avx2<false>(cells, f, t) : finish_baseline<false>(cells, f, t);
}

}  // namespace sheetflow::solver_detail
