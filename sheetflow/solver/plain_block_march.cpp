#include "sheetflow/solver/plain_block_march.h"

#include <cmath>

#include "sheetflow/solver/flow_constants.h"

namespace sheetflow::solver_detail {

// Both passes are built for AVX2 and for the plain x86-64 instructions; the loader picks the
// version the processor runs. Only element-wise IEEE operations, sqrt included, so both give
// the same bits. Every part of a test is worked out, so that no branch stops the vector
// instructions, and tests are kept as 1.0 (true) or 0.0, the width of the values.

// For cell L and the cell R north of it:
//   hf = theta hL + (1 - theta) hR, the fluxes of the six faces around the pair from the
//   current velocities, and the momentum rule up to its power:
//   A = (hR - hL) + tau [(FhL - FlL - FhR + FlR)/dx - (Fback + Fforward)/dy]
//   C = hf dt u / dy, left out for deep slow water
//   S = [-A + (zL - zR) - C - tau (rR - rL)]/dy - u ((rL + rR)/2)/hf/g
[[gnu::target_clones("avx2", "default")]] void plain_block_terms(const PlainBlockRow& c,
                                                                 const PlainMarchFormula& f,
                                                                 PlainBlockTerms& __restrict t) {
  const double* h = c.h;
  const std::ptrdiff_t row = c.row;
  const double theta = f.theta, m = f.minimum_depth, tau = f.tau;
  const double dx = f.cell_dx, dy = f.cell_dy, dt = f.time_step;
  auto face_depth = [theta](double low_index, double high_index) {
    return theta * low_index + (1.0 - theta) * high_index;
  };
  for (int k = 0; k < c.count; ++k) {
    const std::ptrdiff_t R = k + row;
    const double hL = h[k], hR = h[R];
    const double hf = face_depth(hL, hR);
    const double back_depth = face_depth(h[k - row], hL);
    const double forward_depth = face_depth(hR, h[R + row]);
    const double low_depth_L = face_depth(h[k - 1], hL);
    const double high_depth_L = face_depth(hL, h[k + 1]);
    const double low_depth_R = face_depth(h[R - 1], hR);
    const double high_depth_R = face_depth(hR, h[R + 1]);
    const bool wet_face = !(hf <= m);
    const bool isolated = wet_face & (back_depth <= m) & (high_depth_R <= m) & (high_depth_L <= m) &
                          (low_depth_R <= m) & (forward_depth <= m) & (low_depth_L <= m);

    const double back = back_depth * c.V[k - row];
    const double forward = forward_depth * c.V[R];
    const double low_L = low_depth_L * c.U[k - 1];
    const double high_L = high_depth_L * c.U[k];
    const double low_R = low_depth_R * c.U[R - 1];
    const double high_R = high_depth_R * c.U[R];
    const double u = c.V[k];
    const double zL = c.Z[k], zR = c.Z[R];
    const double rL = c.r[k], rR = c.r[R];

    const double A_level =
        (hR - hL) + tau * ((high_L - low_L - high_R + low_R) / dx - (back + forward) / dy);
    const bool deep_slow = (hL >= kDeepSlowDepth) & (u <= kDeepSlowVelocity);
    // Worked out for every cell and then chosen: a division under a condition would stop the
    // vector instructions.
    const double transport = hf * dt * u / dy;
    const double C = deep_slow ? 0.0 : transport;
    const double friction_of_rain = u * ((rL + rR) / 2.0) / hf / kGravity;
    const double S = (-A_level + (zL - zR) - C - tau * (rR - rL)) / dy - friction_of_rain;
    const bool L_dry = hL <= m, R_dry = hR <= m;
    const bool dry_side = (R_dry & (S <= 0.0)) | (L_dry & (S >= 0.0));

    const double G = std::fabs((zL + hL) - (zR + hR)) / dy;
    const double travel = dt * std::fabs(u);
    const bool steep =
        (G > f.slope_limit) | (kFastFlowFactor * (travel * travel) / f.fast_flow_area > 1.0) |
        ((zL + zR) / 2.0 > f.ground_level_limit) | (std::fabs(u) > f.crossing_speed_y);
    const double n_mean = (c.xman[k] + c.xman[R]) / 2.0;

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
// not move water has none. Then the cell's depth D = h - tau [(hf u - Fback)/dy + (FhL - FlL)/dx -
// r], or 0 for an isolated wet face.
[[gnu::target_clones("avx2", "default")]] void plain_block_finish(const PlainBlockRow& c,
                                                                  const PlainMarchFormula& f,
                                                                  const PlainBlockTerms& t) {
  const double tau = f.tau, dx = f.cell_dx, dy = f.cell_dy, limit = f.flow_limit;
  double* __restrict V = c.V;
  double* __restrict D = c.D;
  for (int k = 0; k < c.count; ++k) {
    const double X = t.power[k] * t.S[k] / t.n_squared[k];
    const bool negligible = std::fabs(X) <= kNegligible;
    const double by_friction = X / std::sqrt(std::fabs(X));
    const double v = t.steep[k] != 0.0 ? t.steep_velocity[k] : by_friction;
    const bool leaves_dry = ((t.R_dry[k] != 0.0) & (v <= 0.0)) | ((t.L_dry[k] != 0.0) & (v >= 0.0));
    const double capped = std::fabs(v) > limit ? std::copysign(limit, v) : v;
    const double moved = (negligible | leaves_dry) ? 0.0 : capped;
    const double u = t.needs_power[k] != 0.0 ? moved : 0.0;
    V[k] = u;
    const double ahead = t.hf[k] * u;
    const double depth = c.h[k] - tau * ((ahead - t.back_flux[k]) / dy +
                                         (t.high_flux[k] - t.low_flux[k]) / dx - c.r[k]);
    D[k] = t.isolated[k] != 0.0 ? 0.0 : depth;
  }
}

}  // namespace sheetflow::solver_detail
