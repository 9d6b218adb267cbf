// What replaces the fluxes around a pair of cells of the march: the inflows of the pair's
// break records, and the flows through outer faces with structures.
#pragma once

#include <cstddef>

#include "sheetflow/solver/march_geometry.h"

namespace sheetflow::solver_detail {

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

// Break inflows and outer faces with structures replace the fluxes around the pair L, R (at
// nL, nR; L first or R last in their run). Returns whether the pair has a break record or an
// outer face with structures, that is whether a flux or a velocity around it may have changed.
template <SweepAxis A>
bool apply_breaks_and_outer_faces(SweepContext& c, Cell L, Cell R, std::ptrdiff_t nL,
                                  std::ptrdiff_t nR, bool L_first, bool R_last, PairFluxes& F);

}  // namespace sheetflow::solver_detail
