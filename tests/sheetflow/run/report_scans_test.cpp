// The report-time scans over the domain cells (stored volume, the water above and below the
// minimum depth, the largest Courant number) read the cells on several threads and add them
// up on one in the column-run order: every thread count must give the bits of one plain pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "hand_made_model.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/run/time_step_check.h"
#include "sheetflow/run/volume_balance.h"

namespace sheetflow {
namespace {

using testing::make_model;

bool same_bits(double l, double r) { return std::memcmp(&l, &r, sizeof l) == 0; }

// A 37 x 23 grid whose excess depths run over eighteen orders of magnitude (so that the sums
// depend on the order of addition), every fifth cell dry or just below the minimum depth,
// covers from 0 to 0.9, face velocities of both signs; the largest Courant number is reached
// at three cells: (5, 20) first in the column-run order, or (30, 4) with column 30's run first.
Model scanned_grid(bool runs_out_of_order) {
  Model model = make_model({.ncols = 37, .nrows = 23});
  ModelArrays& a = model.a;
  const double h_min = model.rc.minimum_depth;
  for (int J = 1; J <= 23; ++J) {
    for (int I = 1; I <= 37; ++I) {
      const int n = I * 23 + J;
      const double excess = std::pow(10.0, (n * 7) % 19 - 9.0) * (1.0 + 0.013 * (n % 11));
      a.depth_after_sweep(I, J) =
          n % 5 == 0 ? h_min - 1e-4 * (n % 3) : h_min + std::fmin(excess, 0.5);
      a.cover(I, J) = 0.1 * (n % 10);
      a.U(2 * I + 1, 2 * J) = 0.37 * ((n * 3) % 7 - 3);
      a.V(2 * I, 2 * J + 1) = -0.29 * ((n * 5) % 9 - 4);
    }
  }
  for (const auto& [I, J] : {std::pair{5, 20}, std::pair{30, 4}, std::pair{30, 9}}) {
    a.depth_after_sweep(I, J) = 2.0;
    a.U(2 * I + 1, 2 * J) = 4.0;
  }
  if (runs_out_of_order) {
    // Column 30's run first, then columns 1 .. 29 and 31 .. 37.
    for (int k = 30; k > 1; --k) a.NDY(k) = k - 1;
    a.NDY(1) = 30;
  }
  return model;
}

// The sums and the search as one plain pass in the column-run order.
struct Figures {
  double stored = 0.0;
  GridWater water;
  CourantFigure courant;
};

Figures plain_figures(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  Figures f;
  int n = 0;
  double S = 0.0, C = 0.0, above = 0.0, below = 0.0;
  for_each_domain_cell(model, [&](int I, int J) {
    const double h = a.depth_after_sweep(I, J);
    if (h > h_min) {
      n += 1;
      S += h - h_min;
      C += a.cover(I, J);
    }
    const double excess = (h - h_min) * (1.0 - a.cover(I, J));
    if (excess > 0.0) {
      above += excess;
    } else {
      below -= excess;
    }
    if (!(h - h_min > 0.0)) return;
    const double c = std::sqrt(9.81 * (h - h_min));
    const double u = std::fmax(std::fabs(a.U(2 * I - 1, 2 * J)), std::fabs(a.U(2 * I + 1, 2 * J)));
    const double v = std::fmax(std::fabs(a.V(2 * I, 2 * J - 1)), std::fabs(a.V(2 * I, 2 * J + 1)));
    const double courant = std::fmax((u + c) * rc.time_step / rc.cell_dx,
                                     (v + c) * rc.time_step / rc.cell_dy);
    if (courant > f.courant.value) f.courant = {courant, I, J};
  });
  f.stored = S * rc.cell_dx * rc.cell_dy * (1.0 - C / n);
  const double area = rc.cell_dx * rc.cell_dy;
  f.water = {above * area, below * area};
  return f;
}

TEST(ReportScans, EveryThreadCountGivesTheFiguresOfOnePlainPass) {
  for (const bool out_of_order : {false, true}) {
    Model model = scanned_grid(out_of_order);
    const Figures plain = plain_figures(model);
    EXPECT_EQ(plain.courant.I, out_of_order ? 30 : 5);
    EXPECT_EQ(plain.courant.J, out_of_order ? 4 : 20);
    for (const int threads : {1, 2, 3, 4, 7}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, runs out of order "
                                        << out_of_order);
      model.options.threads = threads;
      EXPECT_TRUE(same_bits(stored_volume(model), plain.stored))
          << stored_volume(model) << " " << plain.stored;
      const GridWater water = grid_water(model);
      EXPECT_TRUE(same_bits(water.stored_m3, plain.water.stored_m3));
      EXPECT_TRUE(same_bits(water.owed_m3, plain.water.owed_m3));
      const CourantFigure courant = largest_courant(model);
      EXPECT_TRUE(same_bits(courant.value, plain.courant.value));
      EXPECT_EQ(courant.I, plain.courant.I);
      EXPECT_EQ(courant.J, plain.courant.J);
    }
  }
}

}  // namespace
}  // namespace sheetflow
