/*
 * Checks how infiltration and a constant loss are taken out of station rain series. The separate
 * steps are called first, on a two-cell model whose curve, loss and series are set by hand. The
 * last two tests drive the whole step through run(), which needs rain.dat open on unit 1. Volumes
 * come out in cubic metres because each cell adds its station's loss in mm times its own area.
 */
#include "sheetflow/setup/rain_losses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "setup_inputs_fixture.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {
namespace {

using flood_test::write_file;
using testing::Counts;
using testing::SetupInputsTest;

class RainLosses : public SetupInputsTest {
 protected:
  // 2 x 1 cells of 10 x 20 m (A = 200 m2), one station, series 0 .. 2.
  Model model = make_grid_model(2, 1, 10.0, 20.0, 0.0, 0.0, 0.0, Counts{1, 1, 1, 2});

  // The base SetUp opens the check file that the curve is written to. Both cells point to station
  // 1, so a volume is twice that of one cell.
  void SetUp() override {
    SetupInputsTest::SetUp();
    model.rc.infiltration_final_rate = 1.0;
    model.rc.infiltration_initial_rate = 5.0;
    model.rc.infiltration_decay = 0.001;
    model.rc.infiltration_time_scale = 3600.0;
    model.rc.infiltration_factor = 0.5;
    model.a.station_number(1) = 1;
    model.a.cell_station(1, 1) = 1;
    model.a.cell_station(2, 1) = 1;
  }

  // The rain file may be empty here: the series are already in the model, and the unit is open so
  // that its closing can be tested.
  void run() {
    write_file("rain.dat", "");
    recordio::open(1, "rain.dat", recordio::Status::kOld);
    build_rain_after_losses(model);
  }
};

// For hour 0 the samples are f(0) = 5, f(1800) = 1.6612 and f(3600) = 1.1093. Weighted 1, 2, 1
// they sum to 9.4317, and a quarter of that times the factor 0.5 is 1.17896, the value in the
// first record.
TEST_F(RainLosses, CurveIsTheTrapezoidMeanOfTheHourAndIsWrittenPerInterval) {
  compute_infiltration_curve(model);
  auto f = [](double tau) { return 1.0 + (5.0 - 1.0) * std::exp(-0.001 * tau); };
  for (int i = 0; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const double t = i * 3600.0;
    EXPECT_EQ(model.a.fp(i), (f(t) + 2 * f(t + 1800) + f(t + 3600)) * 0.25 * 0.5);
  }
  const std::string check = check_file();
  EXPECT_EQ(check.rfind(" \xa4J\xba\xaf\xb2vfp(           0 )=   1.1789607494452328", 0), 0u)
      << check;
  EXPECT_NE(check.find("fp(           2 )="), std::string::npos);
}

// With decay 0 the exponential stays 1, so each sample is 5 and the factor halves it to 2.5.
TEST_F(RainLosses, WithoutDecayTheCurveIsTheInitialRate) {
  model.rc.infiltration_decay = 0.0;
  compute_infiltration_curve(model);
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(model.a.fp(i), 5.0 * 0.5);
}

TEST_F(RainLosses, ConstantLossIsTheMeanStationValueAndClearsTheCurve) {
  model = make_grid_model(2, 1, 10.0, 20.0, 0.0, 0.0, 0.0, Counts{2, 1, 1, 2});
  model.rc.loss_option = 1.0;
  model.a.station_value(1) = 2.0;
  model.a.station_value(2) = 4.0;
  model.a.fp(1) = 7.0;
  // The mean is (2 + 4) / 2 = 3, and a constant loss replaces the curve, so fp is cleared.
  EXPECT_EQ(constant_loss(model), 3.0);
  EXPECT_EQ(model.a.fp(1), 0.0);
  model.rc.loss_option = 0.0;
  model.a.fp(1) = 7.0;
  EXPECT_EQ(constant_loss(model), 0.0);
  EXPECT_EQ(model.a.fp(1), 7.0);
  model.rc.loss_option = 1.0;
  model.rc.station_flag = 0;
  // A station flag of 0 gives no loss even with the option on.
  EXPECT_EQ(constant_loss(model), 0.0);
}

TEST_F(RainLosses, StationLossesTakeTheLossOrTheWholeRain) {
  // Loss 3 in every interval; series 5, 2, -1: volume per cell 3 + 2 - 1 mm over 200 m2.
  model.a.fp.fill(0.0);
  model.a.station_series(0, 1) = 5.0;
  model.a.station_series(1, 1) = 2.0;
  model.a.station_series(2, 1) = -1.0;
  const double HSUM = take_station_losses(model, 3.0);
  EXPECT_EQ(model.a.station_series(0, 1), 2.0);
  EXPECT_EQ(model.a.station_series(1, 1), 0.0);
  EXPECT_EQ(model.a.station_series(2, 1), 0.0);
  const double per_cell = 3.0 / 1000 * 200.0 + 2.0 / 1000 * 200.0 + -1.0 / 1000 * 200.0;
  // Negative rain lowers the volume: 0.6 + 0.4 - 0.2 = 0.8 m3 per cell, 1.6 in total.
  EXPECT_DOUBLE_EQ(HSUM, 2 * per_cell);
}

TEST_F(RainLosses, ZeroLossStillClearsNegativeRain) {
  model.a.fp.fill(0.0);
  model.a.station_series(0, 1) = -0.5;
  model.a.station_series(1, 1) = 4.0;
  take_station_losses(model, 0.0);
  EXPECT_EQ(model.a.station_series(0, 1), 0.0);
  EXPECT_EQ(model.a.station_series(1, 1), 4.0);
}

TEST_F(RainLosses, CellsWithoutAStationLoseNothing) {
  model.a.cell_station(1, 1) = 0;
  model.a.cell_station(2, 1) = 0;
  model.a.station_series(0, 1) = 5.0;
  EXPECT_EQ(take_station_losses(model, 1.0), 0.0);
}

TEST_F(RainLosses, ModeOneReportsTheVolumeScalesPumpsAndClosesTheFile) {
  model.rc.rain_mode = 1;
  model.rc.infiltration_factor = 0.0;
  model.rc.loss_option = 1.0;
  model.a.station_value(1) = 1.0;
  model.a.station_series(0, 1) = 5.0;
  model.rc.pump_discharge_factor = 2.0;
  model.a.pump_discharge(1) = 0.05;
  run();
  // The curve is zero through its factor, so the station value of 1 is the whole loss.
  EXPECT_EQ(model.a.station_series(0, 1), 4.0);
  // Two cells, one interval with 1 mm over 200 m2 each: 0.4 m3.
  EXPECT_EQ(console.text(), " INFILRATION VOLUME(m^3) HSUM :=          0.4000\n");
  EXPECT_EQ(model.a.pump_discharge(1), 0.1);
  EXPECT_FALSE(recordio::is_open(1));
}

// Negative rain survives in this mode, and the volume line is still printed, with zero.
TEST_F(RainLosses, ModeZeroChangesNoSeries) {
  model.rc.rain_mode = 0;
  model.a.station_series(0, 1) = -2.0;
  run();
  EXPECT_EQ(model.a.station_series(0, 1), -2.0);
  EXPECT_EQ(console.text(), " INFILRATION VOLUME(m^3) HSUM :=          0.0000\n");
}

}  // namespace
}  // namespace sheetflow
