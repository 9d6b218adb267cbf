// The friction update of the faces across the march, for a batch of neighbouring faces at a
// time. One face at a time, the update is a chain of tests and a power; here it runs in three
// passes over the batch: every value that needs no power, then the powers, then the new
// velocities. The first and last passes do the same operations on every face without a
// branch, so that the compiler works on several faces at once with vector instructions. Each
// face's value still comes from the same operations in the same order, so its bits are those
// of the update one face at a time, on any processor.
#pragma once

#include <array>

#include "exactmath/pow_route.h"
#include "sheetflow/solver/sweep_constants.h"
#include "sheetflow/solver/sweep_workspace.h"
#include "sheetflow/solver/vector_build.h"

namespace sheetflow::solver_detail {

inline constexpr int kCrossBatch = 64;

// The faces of a batch: face k lies between cell B[k] and the cell T[k] after it across the
// march.
struct CrossFaceBatch {
  // The march's depths, the ground, the lateral inflow and the roughness of the cells on
  // either side.
  const double *hB = nullptr, *hT = nullptr;
  const double *zB = nullptr, *zT = nullptr;
  const double *rB = nullptr, *rT = nullptr;
  const double *nB = nullptr, *nT = nullptr;
  // The face velocities, updated in place.
  double* velocity = nullptr;
  // Structure codes of the faces: a face with structures keeps its velocity.
  const int* code = nullptr;
  // With skip_column_ends, a B cell that is the last of its column run has no face to update.
  const CellOpenFractions* open = nullptr;
  bool skip_column_ends = false;
  int count = 0;  // at most kCrossBatch
};

// Faces of a batch that need the rarer branches (very deep water, steep or fast flow) and are
// left to the update one face at a time, with their velocity unchanged.
struct LeftOverFaces {
  std::array<int, kCrossBatch> face;
  int count = 0;
};

// Updates every face of the batch that friction alone sets, to 0 where no water may flow. The
// AVX2 build takes the powers from `power` (its vector copy, where the route uses one).
LeftOverFaces update_cross_face_batch(const CrossFaceBatch& batch, const SweepConstants& limits,
                                      VectorBuild build, const exactmath::PowRoute& power);

}  // namespace sheetflow::solver_detail
