// The velocity of the face ahead in the march: the momentum rule with Manning friction and,
// on steep or fast flow, the hydraulic-radius velocity of the level slope; no flow out of a
// dry cell.
#pragma once

#include <cmath>
#include <cstddef>

#include "sheetflow/solver/library_pow.h"
#include "sheetflow/solver/march_geometry.h"
#include "sheetflow/solver/pair_boundaries.h"

namespace sheetflow::solver_detail {

// Whether velocity v, positive from the lower-index cell towards the higher, would carry
// water out of a dry cell: out of the higher one when v <= 0, out of the lower one when v >= 0.
inline bool leaves_dry_cell(double v, bool low_dry, bool high_dry) {
  return (high_dry && v <= 0.0) || (low_dry && v >= 0.0);
}

// No flow out of a dry cell, and |u| at most flow_limit.
inline double wet_dry_and_cap(const SweepContext& c, double u, bool L_dry, bool R_dry) {
  if (leaves_dry_cell(u, L_dry, R_dry)) return 0.0;
  return cap_velocity(u, c.constants.flow_limit);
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
  const double length =
      Which == FaceOfSweep::along ? c.constants.along_length : c.constants.across_length;
  const double h_a = h[a], h_b = h[b];
  const double eta_a = cells.Z[a] + h_a, eta_b = cells.Z[b] + h_b;
  const double n_mean = (cells.xman[a] + cells.xman[b]) / 2.0;
  const double h_mean = (h_a + h_b) / 2.0;
  const double Rh = c.constants.cell_dx * h_mean / (2.0 * h_mean + c.constants.cell_dx);
  const double slope = std::fabs(eta_a - eta_b) / length;
  if (eta_b > eta_a) {
    return h_b <= c.constants.minimum_depth
               ? 0.0
               : -library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
  }
  return h_a <= c.constants.minimum_depth ? 0.0
                                          : library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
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
  const double dl = c.constants.along_length;
  const double dc = c.constants.across_length;
  const double hL = a.h[L], hR = a.h[R];
  const double zL = a.Z[L], zR = a.Z[R];
  const double rL = a.r[L], rR = a.r[R];
  const CellOpenFractions& oL = a.open[L];
  const CellOpenFractions& oR = a.open[R];
  const double p_mean = Plain ? 1.0 : (oL.p + oR.p) / 2.0;

  // A = p (hR - hL) + tau [(FhL - FlL - FhR + FlR)/d_across - (Fback + Fforward)/d_along]
  const double level_difference = Plain ? hR - hL : p_mean * (hR - hL);
  const double A_level =
      level_difference + c.constants.tau * ((F.high_L - F.low_L - F.high_R + F.low_R) / dc -
                                            (F.back + F.forward) / dl);
  // C = sqrt(pc) hf dt u / d_along, left out for deep slow water.
  double C = 0.0;
  if (!(hL >= kDeepSlowDepth && u <= kDeepSlowVelocity)) {
    const double transport = hf * c.constants.time_step * u / dl;
    if constexpr (Plain) {
      C = transport;
    } else {
      const double sp_c = transport >= 0.0 ? oR.sqrt_p : oL.sqrt_p;
      C = sp_c * hf * c.constants.time_step * u / dl;
    }
  }
  // S = [-A + p (zL - zR) - C - tau (rR - rL)]/d_along - u ((rL + rR)/2)/hf/g p
  const double ground_difference = Plain ? zL - zR : p_mean * (zL - zR);
  const double friction_of_rain = u * ((rL + rR) / 2.0) / hf / kGravity;
  const double S = (-A_level + ground_difference - C - c.constants.tau * (rR - rL)) / dl -
                   (Plain ? friction_of_rain : friction_of_rain * p_mean);
  const bool L_dry = hL <= c.constants.minimum_depth, R_dry = hR <= c.constants.minimum_depth;
  if (leaves_dry_cell(S, L_dry, R_dry)) return 0.0;

  // Steep or fast flow is decided from values known before the power below, as are the dry
  // sides above: every floating-point register is lost across the call, so as few values as
  // possible are kept across it.
  const double eta_L = zL + hL, eta_R = zR + hR;
  const double G = std::fabs(eta_L - eta_R) / dl;
  const double travel = c.constants.time_step * std::fabs(u);
  const bool steep = G > c.constants.slope_limit ||
                     kFastFlowFactor * (travel * travel) / c.constants.fast_flow_area > 1.0 ||
                     (zL + zR) / 2.0 > c.constants.ground_level_limit ||
                     std::fabs(u) > c.constants.along_crossing_speed;

  const double n_mean = (a.xman[L] + a.xman[R]) / 2.0;
  // X = hf^(4/3) S / (n^2 p)
  const double n_squared = n_mean * n_mean;
  const double X = library_pow(hf, kFourThirds) * S / (Plain ? n_squared : n_squared * p_mean);
  if (std::fabs(X) <= kNegligible) return 0.0;

  const double v =
      steep ? steep_flow_velocity<A, FaceOfSweep::along>(c, L, R) : X / std::sqrt(std::fabs(X));
  return wet_dry_and_cap(c, v, L_dry, R_dry);
}

}  // namespace sheetflow::solver_detail
