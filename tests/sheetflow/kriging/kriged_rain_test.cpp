// The kriged rain field on a small model, with weights taken from a prepared cache so that
// the field, the losses and the coordinate conversions can be checked by hand.
#include "sheetflow/kriging/kriged_rain.h"

#include <gtest/gtest.h>

#include "scratch_dir_test.h"
#include "test_files.h"
#include "../full_grid_runs.h"

namespace sheetflow {
namespace {

// A 3 x 2 grid whose column runs cover columns 1 and 2 only, two gauges given by cell
// (station_index_flag 1), two series intervals, and a weight cache in a scratch directory.
class KrigedRain : public flood_test::ScratchDirTest {
 protected:
  void SetUp() override {
    RunControl& rc = model_.rc;
    rc.ncols = 3;
    rc.nrows = 2;
    rc.series_intervals = 1;
    rc.station_count = rc.station_flag = 2;
    rc.NDY1 = 2;
    rc.cell_dx = rc.cell_dy = 40.0;
    rc.rain_factor = 2.0;
    rc.rain_mode = 2;
    rc.kriging_switch = 1;
    rc.station_index_flag = 1;
    allocate_model_arrays(model_);
    fill_full_grid_runs(model_);
    ModelArrays& a = model_.a;
    for (int J = 1; J <= 2; ++J) {
      for (int I = 1; I <= 3; ++I) {
        a.x(I, J) = 250000.0 + 1000.0 * I;
        a.y(I, J) = 2572000.0 + 1000.0 * J;
      }
    }
    a.station_x(1) = 251000.0;
    a.station_y(1) = 2573000.0;
    a.station_x(2) = 252000.0;
    a.station_y(2) = 2574000.0;
    const double series[2][2] = {{4.0, 10.0}, {8.0, 0.25}};  // [station][t]
    for (int k = 1; k <= 2; ++k) {
      for (int t = 0; t <= 1; ++t) a.station_series(t, k) = series[k - 1][t];
    }
    a.fp(0) = 1.0;
    a.fp(1) = 0.5;
    // Cells in cache order, I outer, J inner.
    flood_test::write_file("alabatemp",
                           "     3     2     2\n"
                           "  1.000000  0.000000\n"
                           "  0.500000  0.500000\n"
                           "  0.250000  0.750000\n"
                           "  0.000000  1.000000\n"
                           "  0.500000  0.500000\n"
                           "  0.500000  0.500000\n");
  }

  Model model_;
};

TEST_F(KrigedRain, WeightedSeriesLessTheLossOnColumnRunCells) {
  double HSUM = 1.0;  // the caller's running volume is added to
  build_kriged_rain(model_, 0.5, HSUM);
  const ModelArrays& a = model_.a;
  // rain = 2 x sum of weight x series, less fp(t) + 0.5 (1.5, then 1.0).
  struct Expected {
    int I, J, t;
    double rain;
  };
  const Expected cells[] = {
      {1, 1, 0, 6.5},  {1, 1, 1, 19.0}, {1, 2, 0, 10.5}, {1, 2, 1, 9.25},
      {2, 1, 0, 12.5}, {2, 1, 1, 4.375},
      {2, 2, 0, 14.5},
      {2, 2, 1, 0.0},  // 2 x 0.25 = 0.5 is below the loss 1.0: all of it is lost
      {3, 1, 0, 0.0},  {3, 2, 1, 0.0},  // column 3 is in no column run
  };
  for (const Expected& c : cells) {
    SCOPED_TRACE(testing::Message() << "cell (" << c.I << ", " << c.J << ") t = " << c.t);
    EXPECT_DOUBLE_EQ(a.rain_grid(c.I, c.J, c.t), c.rain);
  }
  // Losses of 1.5 mm at t = 0 and 1.0 mm at t = 1 on 1600 m2, except 0.5 mm where the rain
  // fell short.
  EXPECT_DOUBLE_EQ(HSUM, 1.0 + 4 * 1.5 * 1.6 + 3 * 1.0 * 1.6 + 0.5 * 1.6);
  EXPECT_EQ(a.station_total(1), 14.0);
  EXPECT_EQ(a.station_total(2), 8.25);
  EXPECT_EQ(a.alaba(2, 1, 2), 0.75);
}

TEST_F(KrigedRain, CellCentresReturnToMetresAndGaugesStayInDegrees) {
  double HSUM = 0.0;
  build_kriged_rain(model_, 0.5, HSUM);
  const ModelArrays& a = model_.a;
  for (int J = 1; J <= 2; ++J) {
    for (int I = 1; I <= 3; ++I) {
      SCOPED_TRACE(testing::Message() << "cell (" << I << ", " << J << ")");
      EXPECT_NEAR(a.x(I, J), 250000.0 + 1000.0 * I, 1e-6);
      EXPECT_NEAR(a.y(I, J), 2572000.0 + 1000.0 * J, 1e-6);
    }
  }
  EXPECT_DOUBLE_EQ(a.station_x(1), 1000.0 / 101940.0 + 121.0);
  EXPECT_DOUBLE_EQ(a.station_y(2), 2000.0 / 110520.0 + 23.25);
}

TEST_F(KrigedRain, GaugesByCoordinatesAreTakenAsDegrees) {
  model_.rc.station_index_flag = 0;
  model_.a.station_x(1) = 121.5;
  double HSUM = 0.0;
  build_kriged_rain(model_, 0.0, HSUM);
  EXPECT_EQ(model_.a.station_x(1), 121.5);
}

}  // namespace
}  // namespace sheetflow
