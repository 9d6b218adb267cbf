// One full time step (x sweep then y sweep) on a synthetic wet grid with rain, a wall of
// weirs, a culvert line of orifices, gates and an open east boundary. Reports cell-steps
// per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "sheetflow/solver/sweeps.h"

namespace {

using sheetflow::Model;

// n x n cells of 20 m over ground that falls gently to the east with a gentle wave, 0.5 m
// of water, 10 mm/h of rain on every cell.
Model make_grid(int n) {
  Model m;
  sheetflow::RunControl& rc = m.rc;
  rc.ncols = rc.nrows = n;
  rc.cell_dx = rc.cell_dy = rc.cellsize = 20.0;
  rc.NDX1 = rc.NU = rc.NDY1 = rc.NV = n;
  rc.time_step = 2.0;
  rc.theta = 0.5;
  rc.minimum_depth = 0.001;
  rc.structure_weight = 0.5;
  rc.flow_limit = 5.0;
  rc.dike_coefficient = 1.0;
  rc.slope_limit = 0.5;
  rc.ground_level_limit = 4000.0;
  rc.solver_index_limit = 1;
  sheetflow::allocate_model_arrays(m);
  sheetflow::ModelArrays& a = m.a;
  for (int k = 1; k <= n; ++k) {
    a.NDX(k) = a.NDY(k) = k;
    a.NDXX(k, 1) = a.NDYY(k, 1) = 1;
    a.NDXX(k, 2) = a.NDYY(k, 2) = n;
    a.NUY(k) = a.NVX(k) = 2 * k;
    a.NUYY(k, 1) = a.NVXX(k, 1) = 3;
    a.NUYY(k, 2) = a.NVXX(k, 2) = 2 * n - 1;
  }
  a.xman.fill(0.035);
  a.depth_after_sweep.fill(rc.minimum_depth);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      a.Z(i, j) = 10.0 - 0.002 * 20.0 * i + 0.2 * std::sin(0.1 * j) * std::cos(0.07 * i);
      a.depth_after_sweep(i, j) = 0.5;
      a.lateral_inflow(i, j) = 10.0 / 1000.0 / 3600.0;
      a.cover(i, j) = 0.1 * ((i + j) % 3);
    }
  }
  // A wall of weirs across the middle columns, an orifice line and a row of gates.
  for (int j = n / 4; j <= 3 * n / 4; ++j) {
    const int fi = 2 * (n / 2) + 1, fj = 2 * j;
    a.face_code(fi, fj) = 2;
    a.face_level[1](fi, fj) = a.Z(n / 2, j) + 0.3;
    a.face_width[1](fi, fj) = 20.0;
    a.face_coefficient(fi, fj) = 0.4;
  }
  for (int i = n / 4; i <= n / 2; ++i) {
    const int fi = 2 * i, fj = 2 * (n / 3) + 1;
    a.face_code(fi, fj) = 10;  // gate and orifice
    a.face_level[2](fi, fj) = 0.5;
    a.face_width[2](fi, fj) = 5.0;
    a.face_level[3](fi, fj) = 1.0;
    a.face_width[3](fi, fj) = 2.0;
    a.face_coefficient(fi, fj) = 0.5;
  }
  for (int j = 1; j <= n; ++j) {
    const int fi = 2 * n + 1, fj = 2 * j;
    a.face_code(fi, fj) = 1;
    a.face_width[0](fi, fj) = 20.0;
    a.face_level[0](fi, fj) = a.Z(n, j);
    a.face_coefficient(fi, fj) = a.xman(n, j);
  }
  return m;
}

void BM_SolverStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Model m = make_grid(n);
  const sheetflow::SweepWorkspace tables = sheetflow::build_sweep_tables(m);
  // Let the flow develop before timing.
  for (int k = 0; k < 5; ++k) {
    sheetflow::sweep_x(m, tables);
    sheetflow::sweep_y(m, tables);
  }
  for (auto _ : state) {
    sheetflow::sweep_x(m, tables);
    sheetflow::sweep_y(m, tables);
    benchmark::DoNotOptimize(m.a.D.data());
  }
  const double cells = static_cast<double>(n) * n;
  state.counters["cell_steps_per_s"] = benchmark::Counter(
      cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverStep)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

