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

struct BatchTerms {
  alignas(64) double hm[kCrossBatch];  // mean depth of the face
  alignas(64) double S[kCrossBatch];   // friction slope
  alignas(64) double n_mean[kCrossBatch];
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

// The values without a power (cross_face_terms), as the update computes them before its
// power. Every part of each test is worked out, so that no branch stops the vector
// instructions.
FLOOD_VECTOR_CLONES void batch_terms(const CrossFaceBatch& b, const SweepConstants& lim,
                                     BatchTerms& t) {
  for (int k = 0; k < b.count; ++k) {
    const CrossFaceTerms face = cross_face_terms(b.hB[k], b.hT[k], b.zB[k], b.zT[k], b.rB[k],
                                                 b.rT[k], b.nB[k], b.nT[k], b.velocity[k], lim);
    t.hm[k] = face.hm;
    t.S[k] = face.S;
    t.B_dry[k] = face.B_dry ? 1.0 : 0.0;
    t.T_dry[k] = face.T_dry ? 1.0 : 0.0;
    t.zero[k] = face.zero ? 1.0 : 0.0;
    t.shallow[k] = face.shallow ? 1.0 : 0.0;
    t.n_mean[k] = face.n_mean;
    t.steep_ground[k] = face.steep_ground ? 1.0 : 0.0;
  }
}

// The action of each face, and the power of those friction sets: from `vector_power` (four
// at a time, the library's bits) where given, else from the library one face at a time.
void cross_face_actions(const CrossFaceBatch& b, BatchTerms& t, LeftOverFaces& left_over,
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

// The new velocities of the faces friction sets (cross_face_friction, cross_face_velocity).
// A face on steep ground or with fast flow is marked in `steep` and keeps its velocity; where
// it is not marked, friction's own value is the one chosen.
FLOOD_VECTOR_CLONES void batch_velocities(const CrossFaceBatch& b, const SweepConstants& lim,
                                          const BatchTerms& t, double (&steep)[kCrossBatch]) {
  // A copy the stores below cannot alias, so that its values stay in registers.
  const SweepConstants constants = lim;
  for (int k = 0; k < b.count; ++k) {
    CrossFaceTerms face;
    face.hm = t.hm[k];
    face.S = t.S[k];
    face.n_mean = t.n_mean[k];
    face.B_dry = t.B_dry[k] != 0.0;
    face.T_dry = t.T_dry[k] != 0.0;
    face.zero = false;
    face.shallow = true;
    face.steep_ground = t.steep_ground[k] != 0.0;
    const CrossFaceFriction f = cross_face_friction(t.power[k], face, constants);
    const bool friction = t.action[k] == kFriction;
    const bool left = friction & !f.none & f.steep;
    steep[k] = left ? 1.0 : 0.0;
    const double by_friction = cross_face_velocity(f, f.w, face, constants);
    const double v = b.velocity[k];
    b.velocity[k] = t.action[k] == kSetZero ? 0.0 : (friction & !left) ? by_friction : v;
  }
}

#undef FLOOD_VECTOR_CLONES

[[gnu::always_inline]] inline LeftOverFaces update_batch(const CrossFaceBatch& batch,
                                                         const SweepConstants& limits,
                                                         const exactmath::PowRoute* vector_power) {
  BatchTerms terms;
  LeftOverFaces left_over;
  batch_terms(batch, limits, terms);
  cross_face_actions(batch, terms, left_over, vector_power);
  alignas(64) double steep[kCrossBatch];
  batch_velocities(batch, limits, terms, steep);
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
