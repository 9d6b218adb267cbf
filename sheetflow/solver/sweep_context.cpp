#include "sheetflow/solver/sweep_context.h"

#include <algorithm>
#include <atomic>

#include "sheetflow/solver/column_blocks.h"

namespace sheetflow::solver_detail {

SweepContext::SweepContext(Model& model, const Array1<double>& dike_values,
                           const SweepWorkspace& workspace)
    : theta(model.rc.theta),
      minimum_depth(model.rc.minimum_depth),
      time_step(model.rc.time_step),
      tau(0.5 * model.rc.time_step),
      cell_dx(model.rc.cell_dx),
      cell_dy(model.rc.cell_dy),
      structure_weight(model.rc.structure_weight),
      flow_limit(model.rc.flow_limit),
      dike_coefficient(model.rc.dike_coefficient),
      sign_factor(model.rc.sign_factor),
      slope_limit(model.rc.slope_limit),
      ground_level_limit(model.rc.ground_level_limit),
      level_threshold(model.rc.level_threshold),
      solver_index_limit(model.rc.solver_index_limit),
      dike_flag(model.rc.dike_flag),
      NDX1(model.rc.NDX1),
      NDY1(model.rc.NDY1),
      NV(model.rc.NV),
      NU(model.rc.NU),
      Z(model.a.Z),
      xman(model.a.xman),
      r(model.a.lateral_inflow),
      depth_after_sweep(model.a.depth_after_sweep),
      depth_at_entry(model.a.depth_at_entry),
      D(model.a.D),
      U(model.a.U),
      V(model.a.V),
      face_code(model.a.face_code),
      face_coefficient(model.a.face_coefficient),
      face_width(model.a.face_width),
      face_level(model.a.face_level),
      dike_table(model.a.dike_table),
      dike_value(dike_values),
      NDX(model.a.NDX),
      NDXX(model.a.NDXX),
      NDY(model.a.NDY),
      NDYY(model.a.NDYY),
      NVX(model.a.NVX),
      NVXX(model.a.NVXX),
      NUY(model.a.NUY),
      NUYY(model.a.NUYY),
      ws(workspace) {}

int break_face_count(const Grid2<int>& dike_table, int k) {
  return std::clamp(dike_table(k, 3), 0, 4);
}

void replace_by_cell_breaks(const SweepContext& c, int i, int j, CellFluxes& F) {
  // Break inflow through a face replaces the face flux; inflow through the east and north
  // faces runs against the positive direction.
  const double sqrt_p = c.ws.open(i, j).sqrt_p;
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
  for (int k = c.ws.first_break(i, j); k != 0; k = c.ws.next_break(k)) {
    const double term = sqrt_p * c.dike_coefficient * c.dike_value(k);
    const int n = break_face_count(c.dike_table, k);
    for (int f = 1; f <= n; ++f) {
      switch (c.dike_table(k, 3 + f)) {
        case 1:
          west += term;
          break;
        case 2:
          south += term;
          break;
        case 3:
          east += term * c.sign_factor;
          break;
        case 4:
          north += term * c.sign_factor;
          break;
        default:
          break;
      }
    }
  }
  if (west != 0.0) F.west = west;
  if (south != 0.0) F.south = south;
  if (east != 0.0) F.east = east;
  if (north != 0.0) F.north = north;
}

void update_cell_depth(SweepContext& c, const Grid2<double>& h, int i, int j) {
  set_cell_depth(c, h, i, j,
                 {c.face_flux<Side::west>(h, i, j), c.face_flux<Side::east>(h, i, j),
                  c.face_flux<Side::south>(h, i, j), c.face_flux<Side::north>(h, i, j)});
}

void clear_code(int& code) { std::atomic_ref<int>(code).store(0, std::memory_order_relaxed); }

void save_entry_depths(SweepContext& c) {
  const int j0 = c.depth_after_sweep.lo2(), j1 = c.depth_after_sweep.hi2();
  const int i0 = c.depth_after_sweep.lo1(), i1 = c.depth_after_sweep.hi1();
#pragma omp for schedule(static)
  for (int j = j0; j <= j1; ++j) {
    const auto from = c.depth_after_sweep.row(j, i0, i1);
    std::copy(from.begin(), from.end(), c.depth_at_entry.row(j, i0, i1).begin());
  }
}

void copy_depths_of_runs(SweepContext& c) {
  if (c.ws.runs_hold_same_cells) {
    // Copied along the row runs, which hold the same cells.
#pragma omp for schedule(static)
    for (int k = 1; k <= c.NDX1; ++k) {
      const int j = c.NDX(k);
      const auto from = c.D.row(j, c.NDXX(k, 1), c.NDXX(k, 2));
      std::copy(from.begin(), from.end(),
                c.depth_after_sweep.row(j, c.NDXX(k, 1), c.NDXX(k, 2)).begin());
    }
    return;
  }
  visit_column_blocks<1>(
      c.NDY1, [&](int m) { return c.NDYY(m, 1); }, [&](int m) { return c.NDYY(m, 2); },
      [&](int m, int j, int) {
        const int i = c.NDY(m);
        c.depth_after_sweep(i, j) = c.D(i, j);
      });
}

void recompute_depths(SweepContext& c) {
  const Grid2<double>& h = c.depth_at_entry;
#pragma omp for schedule(static)
  for (int k = 1; k <= c.NDX1; ++k) {
    const int j = c.NDX(k);
    const int first = c.NDXX(k, 1), last = c.NDXX(k, 2);
    // The east flux of a cell inside its run is the west flux of the next cell: the same
    // face depth and velocity, and the same receiving open fraction from either side.
    bool shared = false;
    double east_of_previous = 0.0;
    for (int i = first; i <= last; ++i) {
      const CellFluxes F{shared ? east_of_previous : c.face_flux<Side::west>(h, i, j),
                         c.face_flux<Side::east>(h, i, j), c.face_flux<Side::south>(h, i, j),
                         c.face_flux<Side::north>(h, i, j)};
      set_cell_depth(c, h, i, j, F);
      shared =
          i < last && !c.ws.open(i, j).last_in_row_run && !c.ws.open(i + 1, j).first_in_row_run;
      east_of_previous = F.east;
    }
  }
}

}  // namespace sheetflow::solver_detail
