#include "sheetflow/solver/cross_face_batch.h"

#include <cmath>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/flow_constants.h"
#include "sheetflow/solver/library_pow.h"

namespace sheetflow::solver_detail {
namespace {

// What the velocity pass does with a face: set it to 0, set it from friction, or leave it.
// Tests are kept as 1.0 (true) or 0.0 and actions as doubles, the width of the values, so
// that the vector instructions need no conversions.
constexpr double kSetZero = 0.0, kFriction = 1.0, kLeave = 2.0;

struct CrossFaceTerms {
  alignas(64) double hm[kCrossBatch];  // mean depth of the face
  alignas(64) double S[kCrossBatch];   // friction slope
  alignas(64) double n_squared[kCrossBatch];
  alignas(64) double zero[kCrossBatch];  // no flow: the face or the cell water would leave is dry
  alignas(64) double shallow[kCrossBatch];  // below the very-deep threshold
  alignas(64) double steep_ground[kCrossBatch];
  alignas(64) double B_dry[kCrossBatch], T_dry[kCrossBatch];
  alignas(64) double action[kCrossBatch];
  alignas(64) double power[kCrossBatch];  // hm^(4/3) where the action is kFriction
  alignas(64) double friction[kCrossBatch];  // 1.0 where the action is kFriction
};

// Inlined into a build for AVX2 and one for the plain x86-64 instructions (below). Only
// element-wise IEEE operations, sqrt included, so both give the same bits.
#define FLOOD_VECTOR_CLONES [[gnu::always_inline]] inline

// The values without a power, as the update computes them before its power:
//   hm = (hB + hT)/2, S = (eta_B - eta_T)/d - ((rT + rB)/2) v / hm / g.
// Every part of each test is worked out, so that no branch stops the vector instructions.
FLOOD_VECTOR_CLONES void cross_face_terms(const CrossFaceBatch& b, const SweepConstants& lim,
                                          CrossFaceTerms& t) {
  const double d = lim.across_length, m = lim.minimum_depth;
  for (int k = 0; k < b.count; ++k) {
    const double hB = b.hB[k], hT = b.hT[k], zB = b.zB[k], zT = b.zT[k];
    const double mean = (hB + hT) / 2.0;
    const double fall = (zB + hB) - (zT + hT);
    t.hm[k] = mean;
    t.S[k] = fall / d - (b.rT[k] + b.rB[k]) / 2.0 * b.velocity[k] / mean / kGravity;
    const bool B_dry = hB <= m, T_dry = hT <= m;
    t.B_dry[k] = B_dry ? 1.0 : 0.0;
    t.T_dry[k] = T_dry ? 1.0 : 0.0;
    t.zero[k] = ((mean <= m) | ((fall > 0.0) & B_dry) | ((fall <= 0.0) & T_dry)) ? 1.0 : 0.0;
    t.shallow[k] = mean < lim.level_threshold ? 1.0 : 0.0;
    const double n_mean = (b.nB[k] + b.nT[k]) / 2.0;
    t.n_squared[k] = n_mean * n_mean;
    const bool steep_ground =
        (std::fabs(fall) / d > lim.slope_limit) | ((zB + zT) / 2.0 > lim.ground_level_limit);
    t.steep_ground[k] = steep_ground ? 1.0 : 0.0;
  }
}

// The action of each face, and the power of those friction sets: from `vector_power` (four
// at a time, the library's bits) where given, else from the library one face at a time.
void cross_face_actions(const CrossFaceBatch& b, CrossFaceTerms& t, LeftOverFaces& left_over,
                        const exactmath::PowRoute* vector_power) {
  for (int k = 0; k < b.count; ++k) {
    t.power[k] = 1.0;
    t.friction[k] = 0.0;
    if (b.code[k] != 0 || (b.skip_column_ends && b.open[k].last_in_column_run)) {
      t.action[k] = kLeave;
    } else if (t.zero[k] != 0.0) {
      t.action[k] = kSetZero;
    } else if (t.shallow[k] == 0.0) {
      t.action[k] = kLeave;
      left_over.face[left_over.count++] = k;
    } else {
      t.action[k] = kFriction;
      t.friction[k] = 1.0;
      if (vector_power == nullptr) t.power[k] = library_pow(t.hm[k], kFourThirds);
    }
  }
  if (vector_power != nullptr) vector_power->pow_where(t.hm, t.friction, t.power, b.count);
}

// The new velocities: X = hm^(4/3) S / n^2 and w = X / sqrt(|X|), none where |X| is negligible
// or w would leave a dry cell, capped at the flow limit. A face on steep ground or with fast
// flow is marked in `steep` and keeps its velocity.
FLOOD_VECTOR_CLONES void cross_face_velocities(const CrossFaceBatch& b, const SweepConstants& lim,
                                               const CrossFaceTerms& t,
                                               double (&steep)[kCrossBatch]) {
  for (int k = 0; k < b.count; ++k) {
    const double X = t.power[k] * t.S[k] / t.n_squared[k];
    const double root = std::sqrt(std::fabs(X));
    const double w = X / root;
    const bool none = (root <= kNegligible) | ((t.T_dry[k] != 0.0) & (w <= 0.0)) |
                      ((t.B_dry[k] != 0.0) & (w >= 0.0));
    const double travel = lim.time_step * std::fabs(w);
    const bool fast = (t.steep_ground[k] != 0.0) |
                      (kFastFlowFactor * (travel * travel) / lim.fast_flow_area > 1.0) |
                      (std::fabs(w) > lim.across_crossing_speed);
    const double capped = cap_velocity(w, lim.flow_limit);
    const bool friction = t.action[k] == kFriction;
    const bool left = friction & !none & fast;
    steep[k] = left ? 1.0 : 0.0;
    const double by_friction = none ? 0.0 : capped;
    const double v = b.velocity[k];
    b.velocity[k] = t.action[k] == kSetZero ? 0.0 : (friction & !left) ? by_friction : v;
  }
}

#undef FLOOD_VECTOR_CLONES

[[gnu::always_inline]] inline LeftOverFaces update_batch(const CrossFaceBatch& batch,
                                                         const SweepConstants& limits,
                                                         const exactmath::PowRoute* vector_power) {
  CrossFaceTerms terms;
  LeftOverFaces left_over;
  cross_face_terms(batch, limits, terms);
  cross_face_actions(batch, terms, left_over, vector_power);
  alignas(64) double steep[kCrossBatch];
  cross_face_velocities(batch, limits, terms, steep);
  for (int k = 0; k < batch.count; ++k) {
    if (steep[k] != 0.0) left_over.face[left_over.count++] = k;
  }
  return left_over;
}

// The AVX2 build takes its powers from the route's vector copy where the route allows it.
[[gnu::target("avx2")]] LeftOverFaces update_batch_avx2(const CrossFaceBatch& batch,
                                                        const SweepConstants& limits,
                                                        const exactmath::PowRoute& power) {
  return update_batch(batch, limits, power.uses_vector_copy() ? &power : nullptr);
}
LeftOverFaces update_batch_baseline(const CrossFaceBatch& batch, const SweepConstants& limits) {
  return update_batch(batch, limits, nullptr);
}

}  // namespace

LeftOverFaces update_cross_face_batch(const CrossFaceBatch& batch, const SweepConstants& limits,
                                      VectorBuild build, const exactmath::PowRoute& power) {
  return run_avx2(build) ? update_batch_avx2(batch, limits, power)
                         : update_batch_baseline(batch, limits);
}

}  // namespace sheetflow::solver_detail
