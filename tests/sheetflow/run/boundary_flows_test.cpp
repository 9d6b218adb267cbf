#include "sheetflow/run/boundary_flows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "hand_made_model.h"

namespace sheetflow {
namespace {

using testing::make_model;

bool same_bits(double l, double r) { return std::memcmp(&l, &r, sizeof l) == 0; }

// A 37 x 23 grid (about 120 cells with faces that take one flux) with depths, velocities and
// cover that differ from cell to cell by many orders of magnitude, so that the volumes added in
// another order give other bits, and breaks on cells of the edge and inside.
Model edge_model() {
  Model model = make_model({.ncols = 37, .nrows = 23, .dikes = 4});
  RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  rc.theta = 0.7;
  rc.dike_coefficient = 0.35;
  for (int j = 0; j <= rc.nrows + 2; ++j) {
    for (int i = 0; i <= rc.ncols + 2; ++i) {
      a.depth_after_sweep(i, j) = 1e-3 + 0.37 * ((7 * i + 3 * j) % 11);
      a.cover(i, j) = 0.05 * ((i * j) % 7);
    }
  }
  const int cells[4][2] = {{1, 1}, {1, 9}, {37, 23}, {18, 12}};
  for (int k = 1; k <= 4; ++k) {
    a.dike_table(k, 1) = cells[k - 1][0];
    a.dike_table(k, 2) = cells[k - 1][1];
    a.dike_table(k, 3) = 2;
    a.dike_table(k, 4) = 1 + k % 4;
    a.dike_table(k, 5) = 1 + (k + 1) % 4;
    a.dike_value_x(k) = 0.5 * k;
    a.dike_value_y(k) = 1e3 * k;
  }
  return model;
}

// The sweep's velocities: large and small, inflow and outflow, at every face.
void set_velocities(Model& model, double scale) {
  for (auto* plane : {&model.a.U, &model.a.V}) {
    const Grid2<double>& slots = plane->slots();
    double* v = plane->slot_data();
    const bool x = plane == &model.a.U;
    for (int j = slots.lo2(); j <= slots.hi2(); ++j) {
      for (int i = slots.lo1(); i <= slots.hi1(); ++i, ++v) {
        const double sign = (x ? i + j : 2 * i + j) % (x ? 3 : 5) == 0 ? -1.0 : 1.0;
        *v = scale * sign * std::pow(10.0, x ? (5 * i + j) % 17 - 8 : (i + 3 * j) % 19 - 9);
      }
    }
  }
}

// The cells are shared out among the threads and their volumes added afterwards: every
// thread count gives the sums of one thread, bit for bit, over several sweeps.
TEST(BoundaryFlows, EveryThreadCountGivesTheSumsOfOne) {
  auto sums_with = [](int threads) {
    Model model = edge_model();
    BoundaryFlows flows(model, threads);
    VolumeBalanceSums sums;
    for (int sweep = 0; sweep < 4; ++sweep) {
      flows.before_sweep(model);
      set_velocities(model, 1.0 + sweep);
      flows.after_sweep(model, sweep % 2 == 0 ? model.a.dike_value_x : model.a.dike_value_y, sums);
      // The next sweep starts from other depths.
      model.a.depth_after_sweep(2, 1) += 0.25;
      model.a.depth_after_sweep(37, 5) *= 1.5;
    }
    return sums;
  };
  const VolumeBalanceSums one = sums_with(1);
  EXPECT_GT(one.boundary_out_m3, 0.0);
  EXPECT_GT(one.boundary_in_m3, 0.0);
  EXPECT_NE(one.break_m3, 0.0);
  for (const int threads : {2, 3, 4, 7}) {
    SCOPED_TRACE(threads);
    const VolumeBalanceSums many = sums_with(threads);
    EXPECT_TRUE(same_bits(many.boundary_out_m3, one.boundary_out_m3))
        << many.boundary_out_m3 << " " << one.boundary_out_m3;
    EXPECT_TRUE(same_bits(many.boundary_in_m3, one.boundary_in_m3))
        << many.boundary_in_m3 << " " << one.boundary_in_m3;
    EXPECT_TRUE(same_bits(many.break_m3, one.break_m3)) << many.break_m3 << " " << one.break_m3;
  }
}

}  // namespace
}  // namespace sheetflow
