#include "sheetflow/solver/plain_depth_row.h"

#include "sheetflow/solver/face_formulas.h"

namespace sheetflow::solver_detail {

namespace {

[[gnu::always_inline]] inline void recompute(const PlainDepthRow& run, const SweepConstants& f) {
  const double* h = run.h;
  const double* U = run.U;
  const double* V = run.V;
  const std::ptrdiff_t row = run.row;
  const double theta = f.theta;
  for (int k = 0; k < run.count; ++k) {
    // The west flux is the east flux of the cell before, worked out again rather than handed
    // on, so that no value passes from one cell to the next.
    CellFluxes F;
    F.west = face_flux(1.0, face_depth(theta, h[k - 1], h[k]), U[k - 1]);
    F.east = face_flux(1.0, face_depth(theta, h[k], h[k + 1]), U[k]);
    F.south = face_flux(1.0, face_depth(theta, h[k - row], h[k]), V[k - row]);
    F.north = face_flux(1.0, face_depth(theta, h[k], h[k + row]), V[k]);
    run.D[k] = cell_depth(h[k], run.r[k], 1.0, F, f);
  }
}

// Built for AVX2 and for the plain x86-64 instructions. Only element-wise IEEE operations, so
// both give the same bits.
[[gnu::target("avx2")]] void recompute_avx2(const PlainDepthRow& run, const SweepConstants& f) {
  recompute(run, f);
}
void recompute_baseline(const PlainDepthRow& run, const SweepConstants& f) { recompute(run, f); }

}  // namespace

void recompute_plain_row(const PlainDepthRow& run, const SweepConstants& f, VectorBuild build) {
  if (run_avx2(build)) {
    recompute_avx2(run, f);
  } else {
    recompute_baseline(run, f);
  }
}

}  // namespace sheetflow::solver_detail
