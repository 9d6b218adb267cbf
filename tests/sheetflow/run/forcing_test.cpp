#include "sheetflow/run/forcing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hand_made_model.h"
#include "recordio/recordio.h"

namespace sheetflow {
namespace {

using testing::make_model;
using testing::ModelCounts;

// 3.6 mm/h is 1e-6 m/s.
constexpr double kRate = 3.6;

// Station rainfall on a 3 x 2 grid: column 1 takes station 1, columns 2 and 3 station 2,
// except cell (3, 2), which lies in no station's area.
class StationRain : public ::testing::Test {
 protected:
  StationRain() : model(make_model({.stations = 2})) {
    model.rc.rain_mode = 1;
    for (int J = 1; J <= 2; ++J) {
      for (int I = 1; I <= 3; ++I) model.a.cell_station(I, J) = I == 1 ? 1 : 2;
    }
    model.a.cell_station(3, 2) = 0;
    // Station 1: 1, 2, 3, 4, 5 x 3.6 mm/h; station 2 starts with a negative value.
    for (int t = 0; t <= 4; ++t) model.a.station_series(t, 1) = (t + 1) * kRate;
    model.a.station_series(0, 2) = -kRate;
    model.a.station_series(1, 2) = 2 * kRate;
  }
  Model model;
};

TEST_F(StationRain, TakesTheMeanOfTheStepsTwoSeriesValues) {
  // Step 360 of 10 s ends at 1 h: index 1 at the end, index 0 at the start.
  model.driver.step = 360;
  apply_forcing(model);
  const ModelArrays& a = model.a;
  EXPECT_DOUBLE_EQ(a.lateral_inflow(1, 1), 1.5e-6);
  EXPECT_DOUBLE_EQ(a.rain_total(1, 1), 0.015);  // (2e-6 + 1e-6) * 0.5 * 1000 * 10
  // A negative value lowers the rain total but brings no inflow.
  EXPECT_DOUBLE_EQ(a.lateral_inflow(2, 1), 1.0e-6);
  EXPECT_DOUBLE_EQ(a.rain_total(2, 1), 0.005);
  // A cell of no station gets nothing.
  EXPECT_EQ(a.lateral_inflow(3, 2), 0.0);
  EXPECT_EQ(a.rain_total(3, 2), 0.0);
  // Inflow rate over the grid: A x (2 x 1.5e-6 + 3 x 1e-6).
  EXPECT_DOUBLE_EQ(model.driver.inflow_rate_total, 100.0 * 6.0e-6);
  EXPECT_DOUBLE_EQ(model.driver.inflow_volume, 10.0 * 100.0 * 6.0e-6);
}

TEST_F(StationRain, RainFactorAppliesAgainAndTotalsAccumulate) {
  model.rc.rain_factor = 2.0;
  model.driver.step = 360;
  apply_forcing(model);
  apply_forcing(model);
  EXPECT_DOUBLE_EQ(model.a.lateral_inflow(1, 1), 3.0e-6);  // rebuilt, not accumulated
  EXPECT_DOUBLE_EQ(model.a.rain_total(1, 1), 0.06);
  EXPECT_DOUBLE_EQ(model.driver.inflow_volume, 2 * 10.0 * 100.0 * 12.0e-6);
}

TEST_F(StationRain, IndexPastTheLastValueContributesNothing) {
  // Step 1800 ends at 5 h: index 5 lies past NT = 4; only index 4 (5 x 3.6 mm/h) counts.
  model.driver.step = 1800;
  apply_forcing(model);
  EXPECT_DOUBLE_EQ(model.a.lateral_inflow(1, 1), 2.5e-6);
  EXPECT_DOUBLE_EQ(model.a.rain_total(1, 1), 0.025);
}

TEST_F(StationRain, HalvedStepUsesTheHalvedLength) {
  // Halved after 1 h: step 361 runs from 3600 s to 3605 s, both in index 1.
  model.rc.halving_time = 1.0;
  model.rc.time_step = 5.0;
  model.driver.step = 361;
  apply_forcing(model);
  EXPECT_DOUBLE_EQ(model.a.lateral_inflow(1, 1), 2.0e-6);
  EXPECT_DOUBLE_EQ(model.a.rain_total(1, 1), 0.01);  // 2e-6 * 1000 * 5
}

// The cell updates shared among threads give every cell, and the inflow sums, the same bits
// as one thread: station rain (with a cell of no station) and gridded rain on a grid of
// several column blocks, every cell a different rate.
TEST(RainForcing, ThreadsChangeNoValue) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    auto forced = [mode](int threads) {
      Model model = make_model({.ncols = 37, .nrows = 11, .stations = 5});
      model.rc.rain_mode = mode;
      allocate_rain_field(model);
      for (int J = 1; J <= 11; ++J) {
        for (int I = 1; I <= 37; ++I) {
          model.a.cell_station(I, J) = (I * 7 + J) % 6;  // station 0 is none
          for (int t = 0; t <= 4; ++t) model.a.rain_grid(I, J, t) = 0.1 * (I - J + t);
        }
      }
      for (int s = 1; s <= 5; ++s) {
        for (int t = 0; t <= 4; ++t) model.a.station_series(t, s) = 1.3 * s - 0.7 * t;
      }
      for (int step = 350; step <= 370; ++step) {
        model.driver.step = step;
        apply_forcing(model, threads);
      }
      return model;
    };
    const Model one = forced(1);
    const Model three = forced(3);
    EXPECT_EQ(std::memcmp(one.a.rain_total.data(), three.a.rain_total.data(),
                          one.a.rain_total.size() * sizeof(double)),
              0);
    EXPECT_EQ(std::memcmp(one.a.lateral_inflow.data(), three.a.lateral_inflow.data(),
                          one.a.lateral_inflow.size() * sizeof(double)),
              0);
    EXPECT_NE(one.a.rain_total(5, 5), 0.0);
    EXPECT_EQ(one.driver.inflow_volume, three.driver.inflow_volume);
    EXPECT_GT(one.driver.inflow_volume, 0.0);
  }
}

TEST(GriddedRain, NegativeValueLowersTotalButAddsNoInflow) {
  for (const int mode : {2, 4}) {
    SCOPED_TRACE(mode);
    Model model = make_model({});
    model.rc.rain_mode = mode;
    allocate_rain_field(model);
    model.a.rain_grid(1, 1, 0) = kRate;
    model.a.rain_grid(1, 1, 1) = -2 * kRate;
    model.a.rain_grid(2, 2, 0) = kRate;
    model.a.rain_grid(2, 2, 1) = kRate;
    model.driver.step = 360;
    apply_forcing(model);
    EXPECT_DOUBLE_EQ(model.a.rain_total(1, 1), -0.005);
    EXPECT_DOUBLE_EQ(model.a.lateral_inflow(1, 1), 0.5e-6);
    EXPECT_DOUBLE_EQ(model.a.rain_total(2, 2), 0.01);
    EXPECT_DOUBLE_EQ(model.a.lateral_inflow(2, 2), 1.0e-6);
    EXPECT_EQ(model.a.lateral_inflow(3, 1), 0.0);
  }
}

TEST(PointInflows, EnterAtTheStationCellOnlyWithSourceSwitch) {
  for (const int source_switch : {0, 1}) {
    SCOPED_TRACE(source_switch);
    Model model = make_model({.stations = 1});
    model.rc.rain_mode = 0;
    model.rc.source_switch = source_switch;
    model.a.ireg(1, 1) = 2;
    model.a.ireg(2, 1) = 1;
    model.a.station_series(0, 1) = kRate;
    model.a.station_series(1, 1) = 3 * kRate;
    model.a.lateral_inflow(1, 1) = 5.0;  // left over from a previous step
    model.driver.step = 360;
    apply_forcing(model);
    const double q = source_switch != 0 ? 2.0e-6 : 0.0;
    EXPECT_DOUBLE_EQ(model.a.lateral_inflow(2, 1), q);
    EXPECT_DOUBLE_EQ(model.a.rain_total(2, 1), q * 1000 * 10);
    EXPECT_EQ(model.a.lateral_inflow(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(model.driver.inflow_rate_total, 100.0 * q);
  }
}

// One break into cell (1, 1) through two faces, series 0, 10, 20 at 0, 1, 2 h (per metre).
class DikeForcing : public ::testing::Test {
 protected:
  DikeForcing() : model(make_model({.dikes = 1})) {
    ModelArrays& a = model.a;
    a.dike_series_length(1) = 3;
    for (int t = 0; t < 3; ++t) {
      a.dike_series_time(t, 1) = 3600.0 * t;
      a.dike_series_value(t, 1) = 10.0 * t;
    }
    a.dike_table(1, 1) = 1;
    a.dike_table(1, 2) = 1;
    a.dike_table(1, 3) = 2;
    model.rc.dike_coefficient = 0.5;
  }
  Model model;
};

TEST_F(DikeForcing, ValuesAreMeansOverTheStepAndItsFirstHalf) {
  model.driver.step = 180;  // 1790 .. 1800 s, middle 1795 s; the line v = t / 360
  apply_forcing(model);
  const double v_prev = 10.0 * (1790.0 / 3600.0);
  const double v_half = 10.0 * (1795.0 / 3600.0);
  EXPECT_DOUBLE_EQ(model.a.dike_value_y(1), (5.0 + v_prev) * 0.5);
  EXPECT_DOUBLE_EQ(model.a.dike_value_x(1), (v_half + v_prev) * 0.5);
  // Faces x half the cell sides x (x + y values) x half step x coefficient.
  const double expected =
      2 * 10.0 * (model.a.dike_value_x(1) + model.a.dike_value_y(1)) * 5.0 * 0.5;
  EXPECT_DOUBLE_EQ(model.driver.inflow_volume, expected);
}

TEST_F(DikeForcing, PastTheLastPointTheSeriesHasNoValue) {
  model.driver.step = 721;  // 7200 .. 7210 s: only the start of the step is inside
  apply_forcing(model);
  EXPECT_DOUBLE_EQ(model.a.dike_value_y(1), 10.0);
  EXPECT_DOUBLE_EQ(model.a.dike_value_x(1), 10.0);
  model.driver.step = 722;
  apply_forcing(model);
  EXPECT_EQ(model.a.dike_value_y(1), 0.0);
  EXPECT_EQ(model.a.dike_value_x(1), 0.0);
}

TEST_F(DikeForcing, NegativeValuesBecomeZero) {
  for (int t = 0; t < 3; ++t) model.a.dike_series_value(t, 1) = -4.0;
  model.driver.step = 180;
  apply_forcing(model);
  EXPECT_EQ(model.a.dike_value_y(1), 0.0);
  EXPECT_EQ(model.a.dike_value_x(1), 0.0);
  EXPECT_EQ(model.driver.inflow_volume, 0.0);
}

TEST_F(DikeForcing, NoDikeIsProcessedWhenTheFileDeclaresNone) {
  model.rc.dike_flag = 0;
  model.driver.step = 180;
  apply_forcing(model);
  EXPECT_EQ(model.a.dike_value_y(1), 0.0);
  EXPECT_EQ(model.driver.inflow_volume, 0.0);
}

TEST_F(DikeForcing, SeriesLongerThanItsStorageIsRefused) {
  model.a.dike_series_length(1) = 7;  // NT = 4 holds 5 points
  model.a.dike_name(1) = "break1.dat          ";
  model.driver.step = 180;
  try {
    apply_forcing(model);
    FAIL() << "expected a failure";
  } catch (const recordio::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("break1.dat"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("7 points"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sheetflow
