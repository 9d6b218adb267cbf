// What replaces the fluxes around a pair of cells of the march: the inflows of the pair's
// break records, and the flows through outer faces with structures.
#pragma once

#include <cstddef>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/march_geometry.h"

namespace sheetflow::solver_detail {

// Break inflows and outer faces with structures replace the fluxes around the pair L, R (at
// nL, nR; L first or R last in their run). Returns whether the pair has a break record or an
// outer face with structures, that is whether a flux or a velocity around it may have changed.
template <SweepAxis A>
bool apply_breaks_and_outer_faces(SweepContext& c, Cell L, Cell R, std::ptrdiff_t nL,
                                  std::ptrdiff_t nR, bool L_first, bool R_last, PairFluxes& F);

}  // namespace sheetflow::solver_detail
