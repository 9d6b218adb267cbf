#include "sheetflow/solver/plain_block_march.h"

#include <cmath>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/flow_constants.h"

namespace sheetflow::solver_detail {
namespace {

// Every part of a test is worked out, so that no branch stops the vector instructions, and
// tests are kept as 1.0 (true) or 0.0, the width of the values. Lane is 1 when Adjacent.

// For cell L and the cell R ahead of it:
//   hf = theta hL + (1 - theta) hR, the fluxes of the six faces around the pair from the
//   current velocities, and the momentum rule up to its power, with d_along and d_across the
//   cell lengths along and across the march:
//   A = (hR - hL) + tau [(FhL - FlL - FhR + FlR)/d_across - (Fback + Fforward)/d_along]
//   C = hf dt u / d_along, left out for deep slow water
//   S = [-A + (zL - zR) - C - tau (rR - rL)]/d_along - u ((rL + rR)/2)/hf/g
template <bool Adjacent>
[[gnu::always_inline]] inline void terms(const PlainBlockStep& c, const SweepConstants& f,
                                         PlainBlockTerms& __restrict t) {
  const double* h = c.h;
  const std::ptrdiff_t lane = Adjacent ? 1 : c.lane, along = c.along, across = c.across;
  const double theta = f.theta, m = f.minimum_depth, tau = f.tau, dt = f.time_step;
  const double dl = f.along_length, dc = f.across_length;
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane, R = L + along;
    const double hL = h[L], hR = h[R];
    const double hf = face_depth(theta, hL, hR);
    const double back_depth = face_depth(theta, h[L - along], hL);
    const double forward_depth = face_depth(theta, hR, h[R + along]);
    const double low_depth_L = face_depth(theta, h[L - across], hL);
    const double high_depth_L = face_depth(theta, hL, h[L + across]);
    const double low_depth_R = face_depth(theta, h[R - across], hR);
    const double high_depth_R = face_depth(theta, hR, h[R + across]);
    const bool wet_face = !(hf <= m);
    const bool isolated = wet_face & (back_depth <= m) & (high_depth_R <= m) & (high_depth_L <= m) &
                          (low_depth_R <= m) & (forward_depth <= m) & (low_depth_L <= m);

    const double back = back_depth * c.ahead[L - along];
    const double forward = forward_depth * c.ahead[R];
    const double low_L = low_depth_L * c.across_faces[L - across];
    const double high_L = high_depth_L * c.across_faces[L];
    const double low_R = low_depth_R * c.across_faces[R - across];
    const double high_R = high_depth_R * c.across_faces[R];
    const double u = c.ahead[L];
    const double zL = c.Z[L], zR = c.Z[R];
    const double rL = c.r[L], rR = c.r[R];

    const double A_level =
        (hR - hL) + tau * ((high_L - low_L - high_R + low_R) / dc - (back + forward) / dl);
    const bool deep_slow = (hL >= kDeepSlowDepth) & (u <= kDeepSlowVelocity);
    const double transport = hf * dt * u / dl;
    const double C = deep_slow ? 0.0 : transport;
    const double friction_of_rain = u * ((rL + rR) / 2.0) / hf / kGravity;
    const double S = (-A_level + (zL - zR) - C - tau * (rR - rL)) / dl - friction_of_rain;
    const bool L_dry = hL <= m, R_dry = hR <= m;
    const bool dry_side = (R_dry & (S <= 0.0)) | (L_dry & (S >= 0.0));

    const double G = std::fabs((zL + hL) - (zR + hR)) / dl;
    const double travel = dt * std::fabs(u);
    const bool steep = (G > f.slope_limit) |
                       (kFastFlowFactor * (travel * travel) / f.fast_flow_area > 1.0) |
                       ((zL + zR) / 2.0 > f.ground_level_limit) |
                       (std::fabs(u) > f.along_crossing_speed);
    const double n_mean = (c.xman[L] + c.xman[R]) / 2.0;

    const bool moves = wet_face & !isolated & !dry_side;
    t.needs_power[k] = moves ? 1.0 : 0.0;
    t.steep[k] = (moves & steep) ? 1.0 : 0.0;
    t.hf[k] = hf;
    t.power[k] = 1.0;
    t.steep_velocity[k] = 0.0;
    t.S[k] = S;
    t.n_squared[k] = n_mean * n_mean;
    t.L_dry[k] = L_dry ? 1.0 : 0.0;
    t.R_dry[k] = R_dry ? 1.0 : 0.0;
    t.back_flux[k] = back;
    t.low_flux[k] = low_L;
    t.high_flux[k] = high_L;
    t.isolated[k] = isolated ? 1.0 : 0.0;
  }
}

// The velocity of the face ahead: X = hf^(4/3) S / n^2, none when |X| is negligible, else
// X / sqrt(|X|) or the steep-flow velocity, none out of a dry cell, capped; a cell that does
// not move water has none. Then the cell's depth
//   D = h - tau [(FN - FS)/dy + (FE - FW)/dx - r],
// the flux ahead being hf u, or the isolated depth. The two quotients are added in the order
// the axes give them; addition is commutative, so the sum is the same either way.
template <bool Adjacent>
[[gnu::always_inline]] inline void finish(const PlainBlockStep& c, const SweepConstants& f,
                                          const PlainBlockTerms& t) {
  const std::ptrdiff_t lane = Adjacent ? 1 : c.lane;
  const double tau = f.tau, dl = f.along_length, dc = f.across_length, limit = f.flow_limit;
  const double isolated_depth = f.isolated_depth;
  double* __restrict ahead = c.ahead;
  double* __restrict D = c.D;
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t L = k * lane;
    const double X = t.power[k] * t.S[k] / t.n_squared[k];
    const bool negligible = std::fabs(X) <= kNegligible;
    const double by_friction = X / std::sqrt(std::fabs(X));
    const double v = t.steep[k] != 0.0 ? t.steep_velocity[k] : by_friction;
    const bool leaves_dry = ((t.R_dry[k] != 0.0) & (v <= 0.0)) | ((t.L_dry[k] != 0.0) & (v >= 0.0));
    const double capped = cap_velocity(v, limit);
    const double moved = (negligible | leaves_dry) ? 0.0 : capped;
    const double u = t.needs_power[k] != 0.0 ? moved : 0.0;
    ahead[L] = u;
    const double flux_ahead = t.hf[k] * u;
    const double along_term = (flux_ahead - t.back_flux[k]) / dl;
    const double across_term = (t.high_flux[k] - t.low_flux[k]) / dc;
    const double depth = c.h[L] - tau * (along_term + across_term - c.r[L]);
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
