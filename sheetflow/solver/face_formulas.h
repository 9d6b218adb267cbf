// The per-face and per-cell formulas of the sweeps, on plain values: face depth and flux, the
// cell depth update, the momentum rule of the face ahead of the march, the friction of the
// faces across it, the dry test and the break inflow. Every path of the sweeps calls these
// (one cell or face at a time, the plain runs, the blocks of runs side by side, the batches of
// cross faces, the second depth pass), so each formula is written once.
//
// Tests are combined with & and | on bool and choices are selects between values worked out
// on both sides, so that the same function serves a loop the compiler turns into vector
// instructions. Between plain cells the open fractions are passed as the constant 1: the
// compiler drops a product or quotient by it, which changes no bit.
#pragma once

#include <cmath>

#include "sheetflow/solver/flow_constants.h"
#include "sheetflow/solver/library_pow.h"
#include "sheetflow/solver/sweep_constants.h"

namespace sheetflow::solver_detail {

// Face depth carried from the two cells: theta weights the lower-index cell.
inline double face_depth(double theta, double h_low_index, double h_high_index) {
  return theta * h_low_index + (1.0 - theta) * h_high_index;
}

// F = sqrt(receiving open fraction) x face depth x face velocity; 1 for plain cells.
inline double face_flux(double sqrt_p, double h_face, double v) { return sqrt_p * h_face * v; }

// Through an outer face with structures the depth is the inside cell's, taken last:
// F = sqrt(receiving open fraction) x velocity x h(inside).
inline double outer_face_flux(double sqrt_p, double v, double h_inside) {
  return sqrt_p * v * h_inside;
}

// |v| is at most flow_limit.
inline double cap_velocity(double v, double flow_limit) {
  return std::fabs(v) > flow_limit ? std::copysign(flow_limit, v) : v;
}

// Whether velocity v, positive from the lower-index cell towards the higher, would carry
// water out of a dry cell: out of the higher one when v <= 0, out of the lower one when v >= 0.
inline bool leaves_dry_cell(double v, bool low_dry, bool high_dry) {
  return (high_dry & (v <= 0.0)) | (low_dry & (v >= 0.0));
}

// Inflow of a break record through one face of its cell: sqrt(p) of the cell x
// dike_coefficient x the record's dike value; through an east or north face it runs against
// the positive direction and carries sign_factor.
inline double break_inflow(double sqrt_p, double dike_coefficient, double dike_value) {
  return sqrt_p * (dike_coefficient * dike_value);
}
inline double break_inflow_against(double sqrt_p, double dike_coefficient, double dike_value,
                                   double sign_factor) {
  return sqrt_p * sign_factor * (dike_coefficient * dike_value);
}

// The fluxes through the four faces of a cell.
struct CellFluxes {
  double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
};

// Depth of a cell after the half step from its depth h at the start, its lateral inflow r, its
// open fraction p (1 for a plain cell) and the fluxes of its faces:
//   D = h - tau [(FN - FS)/dy + (FE - FW)/dx - r] / p
inline double cell_depth(double h, double r, double p, const CellFluxes& F,
                         const SweepConstants& k) {
  return h - k.tau * ((F.north - F.south) / k.cell_dy + (F.east - F.west) / k.cell_dx - r) / p;
}

// Fluxes through the six faces around the pair L, R of the march other than the face between
// them.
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

// Whether a wet face between L and R carries nothing: the six other faces of the pair (their
// face depths here) are all dry.
inline bool isolated_pair(const PairFluxes& depths, double minimum_depth) {
  const double m = minimum_depth;
  return (depths.back <= m) & (depths.high_R <= m) & (depths.high_L <= m) & (depths.low_R <= m) &
         (depths.forward <= m) & (depths.low_L <= m);
}

// Steep ground between cells a and b: the level slope |eta_a - eta_b| / length above
// slope_limit, or the mean ground above ground_level_limit.
inline bool steep_ground(double eta_a, double eta_b, double z_a, double z_b, double length,
                         const SweepConstants& k) {
  return (std::fabs(eta_a - eta_b) / length > k.slope_limit) |
         ((z_a + z_b) / 2.0 > k.ground_level_limit);
}

// Whether the rounded quotient a / b exceeds 1, without dividing. For b >= +0 that is exactly
// a > b: when a > b, a is at least b plus one unit in b's last place, so the exact quotient
// lies above the midpoint between 1 and the next double and rounds above 1; when a <= b it is
// at most 1 (a / +0 is +inf for a > 0 and NaN for a = 0). For b < 0 or b = -0 the same holds
// with the order turned round, and a NaN on either side fails both.
inline bool quotient_above_one(double a, double b) {
  const bool b_negative = std::signbit(b);
  return ((a > b) & !b_negative) | ((a < b) & b_negative);
}

// Fast flow at velocity v: it would cross a good part of a cell in one step,
// kFastFlowFactor (dt |v|)^2 / (kFastFlowArea dx dy) > 1, or cross the whole cell.
inline bool fast_flow(double v, double crossing_speed, const SweepConstants& k) {
  const double travel = k.time_step * std::fabs(v);
  return quotient_above_one(kFastFlowFactor * (travel * travel), k.fast_flow_area) |
         (std::fabs(v) > crossing_speed);
}

// Velocity of the face between cells a (the lower index) and b on steep or fast flow: the
// hydraulic-radius velocity of the level slope, with Rh = dx h / (2h + dx) of the pair's mean
// depth, out of the cell that lies higher (negative towards a); none out of a dry cell.
inline double steep_flow_velocity(double h_a, double h_b, double z_a, double z_b, double n_a,
                                  double n_b, double length, const SweepConstants& k) {
  const double eta_a = z_a + h_a, eta_b = z_b + h_b;
  const double n_mean = (n_a + n_b) / 2.0;
  const double h_mean = (h_a + h_b) / 2.0;
  const double Rh = k.cell_dx * h_mean / (2.0 * h_mean + k.cell_dx);
  const double slope = std::fabs(eta_a - eta_b) / length;
  if (eta_b > eta_a) {
    return h_b <= k.minimum_depth ? 0.0 : -library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
  }
  return h_a <= k.minimum_depth ? 0.0 : library_pow(Rh, kTwoThirds) * std::sqrt(slope) / n_mean;
}

// The cells L and R on either side of the face ahead of L in the march.
struct PairCells {
  double hL, hR;  // depths at the start of the sweep
  double zL, zR;  // ground
  double rL, rR;  // lateral inflow
  double nL, nR;  // roughness
};

// The momentum rule of the face ahead up to its power, hf^(4/3).
struct MomentumTerms {
  double S;        // friction slope
  double divisor;  // n^2 p of X = hf^(4/3) S / (n^2 p)
  bool L_dry, R_dry;
  bool dry_side;  // S would carry water out of a dry cell: no flow, and no power needed
  bool steep;     // steep or fast flow: the steep-flow velocity replaces friction's
};

// For the face of depth hf and velocity u between L and R, with the mean open fraction p and
// the square roots of L's and R's (all 1 between plain cells), and d_along, d_across the cell
// lengths along and across the march:
//   A = p (hR - hL) + tau [(FhL - FlL - FhR + FlR)/d_across - (Fback + Fforward)/d_along]
//   C = sqrt(pc) hf dt u / d_along, pc of the cell the flow enters, left out for deep slow water
//   S = [-A + p (zL - zR) - C - tau (rR - rL)]/d_along - u ((rL + rR)/2)/hf/g p
inline MomentumTerms momentum_terms(const PairCells& a, double hf, double u, const PairFluxes& F,
                                    double p_mean, double sqrt_p_L, double sqrt_p_R,
                                    const SweepConstants& k) {
  const double dl = k.along_length, dc = k.across_length;
  const double A_level =
      p_mean * (a.hR - a.hL) +
      k.tau * ((F.high_L - F.low_L - F.high_R + F.low_R) / dc - (F.back + F.forward) / dl);
  const bool deep_slow = (a.hL >= kDeepSlowDepth) & (u <= kDeepSlowVelocity);
  const double transport = hf * k.time_step * u / dl;
  const double sp_c = transport >= 0.0 ? sqrt_p_R : sqrt_p_L;
  const double C = deep_slow ? 0.0 : sp_c * hf * k.time_step * u / dl;
  const double friction_of_rain = u * ((a.rL + a.rR) / 2.0) / hf / kGravity;
  MomentumTerms t;
  t.S = (-A_level + p_mean * (a.zL - a.zR) - C - k.tau * (a.rR - a.rL)) / dl -
        friction_of_rain * p_mean;
  const double n_mean = (a.nL + a.nR) / 2.0;
  t.divisor = n_mean * n_mean * p_mean;
  t.L_dry = a.hL <= k.minimum_depth;
  t.R_dry = a.hR <= k.minimum_depth;
  t.dry_side = leaves_dry_cell(t.S, t.L_dry, t.R_dry);
  // Both tests worked out and combined with |, without a branch.
  const bool steep = steep_ground(a.zL + a.hL, a.zR + a.hR, a.zL, a.zR, dl, k);
  const bool fast = fast_flow(u, k.along_crossing_speed, k);
  t.steep = steep | fast;
  return t;
}

// The velocity of the face ahead from the power hf^(4/3) and, on steep or fast flow, the
// steep-flow velocity: X = hf^(4/3) S / (n^2 p), none when |X| is negligible, else
// X / sqrt(|X|) or the steep-flow velocity; none out of a dry cell; capped.
inline double momentum_finish(double power, const MomentumTerms& t, double steep_velocity,
                              const SweepConstants& k) {
  const double X = power * t.S / t.divisor;
  const bool negligible = std::fabs(X) <= kNegligible;
  const double by_friction = X / std::sqrt(std::fabs(X));
  const double v = t.steep ? steep_velocity : by_friction;
  const bool none = negligible | leaves_dry_cell(v, t.L_dry, t.R_dry);
  return none ? 0.0 : cap_velocity(v, k.flow_limit);
}

// The friction update of a face across the march, between cell B (the lower index) and the
// cell T after it, up to its power hm^(4/3).
struct CrossFaceTerms {
  double hm;      // mean depth of the face
  double S;       // friction slope
  double n_mean;  // mean roughness
  bool B_dry, T_dry;
  bool zero;     // no flow: the face is dry, or the level falls away from a dry cell
  bool shallow;  // below the very-deep threshold: friction alone
  bool steep_ground;
};

// From the march's depths of B and T and the face's velocity v:
//   hm = (hB + hT)/2, S = (eta_B - eta_T)/d - ((rT + rB)/2) v / hm / g.
inline CrossFaceTerms cross_face_terms(double hB, double hT, double zB, double zT, double rB,
                                       double rT, double nB, double nT, double v,
                                       const SweepConstants& k) {
  const double d = k.across_length, m = k.minimum_depth;
  CrossFaceTerms t;
  t.hm = (hB + hT) / 2.0;
  const double fall = (zB + hB) - (zT + hT);
  t.S = fall / d - (rT + rB) / 2.0 * v / t.hm / kGravity;
  t.B_dry = hB <= m;
  t.T_dry = hT <= m;
  t.zero = (t.hm <= m) | ((fall > 0.0) & t.B_dry) | ((fall <= 0.0) & t.T_dry);
  t.shallow = t.hm < k.level_threshold;
  t.n_mean = (nB + nT) / 2.0;
  t.steep_ground = steep_ground(zB + hB, zT + hT, zB, zT, d, k);
  return t;
}

// Friction's velocity w of a face across the march, whether it is none (negligible, or it
// would leave a dry cell) and whether the flow is steep or fast, so that the steep-flow
// velocity replaces it.
struct CrossFaceFriction {
  double w;
  bool none, steep;
};

inline CrossFaceFriction cross_face_checks(double w, bool negligible, const CrossFaceTerms& t,
                                           const SweepConstants& k) {
  const bool none = negligible | leaves_dry_cell(w, t.B_dry, t.T_dry);
  const bool steep = t.steep_ground | fast_flow(w, k.across_crossing_speed, k);
  return {w, none, steep};
}

// Below the very-deep threshold: X = hm^(4/3) S / n^2 and w = X / sqrt(|X|), none where
// sqrt(|X|) is negligible.
inline CrossFaceFriction cross_face_friction(double power, const CrossFaceTerms& t,
                                             const SweepConstants& k) {
  const double n_squared = t.n_mean * t.n_mean;
  const double X = power * t.S / n_squared;
  const double root = std::sqrt(std::fabs(X));
  return cross_face_checks(X / root, root <= kNegligible, t, k);
}

// Speed of a very deep face: its own velocity v with the mean of the four nearest velocities
// along the march.
inline double cross_face_speed(double a1, double a2, double a3, double a4, double v) {
  const double mean_along = (a1 + a2 + a3 + a4) / 4.0;
  return std::sqrt(mean_along * mean_along + v * v);
}

// Very deep water, friction on that speed (not 0): w = S hm^(4/3) / (n^2 speed).
inline CrossFaceFriction cross_face_deep_friction(double power, double speed,
                                                  const CrossFaceTerms& t,
                                                  const SweepConstants& k) {
  return cross_face_checks(t.S * power / (t.n_mean * t.n_mean * speed), false, t, k);
}

// The new velocity of the face: none, else friction's or on steep or fast flow the steep-flow
// velocity, none if that would leave a dry cell, capped.
inline double cross_face_velocity(const CrossFaceFriction& f, double steep_velocity,
                                  const CrossFaceTerms& t, const SweepConstants& k) {
  const double v = f.steep ? steep_velocity : f.w;
  const bool none = f.none | leaves_dry_cell(v, t.B_dry, t.T_dry);
  return none ? 0.0 : cap_velocity(v, k.flow_limit);
}

}  // namespace sheetflow::solver_detail
