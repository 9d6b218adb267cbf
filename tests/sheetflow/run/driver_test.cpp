/*
 * Checks a run's step numbers, its halved time step and the grids and volume report it writes, on
 * models small enough to work out by hand. The step tests fill a bare RunControl and read back the
 * fields that the call changed. The others share a 3 x 2 model built by LateralVolumeTest, which
 * EndOfRunTest extends with the flood statistics arrays. They set the mode under test, open the
 * output units, make the call, then read each unit's file back through closed_file and compare it
 * as text.
 */
#include "sheetflow/run/driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console_capture.h"
#include "scratch_dir_test.h"
#include "sheetflow/run/end_of_run.h"
#include "sheetflow/units.h"
#include "../full_grid_runs.h"

namespace sheetflow {
namespace {

// A step number is time x seconds per unit / step length: 2 h x 3600 / 10 s = 720. With the dike
// flag set, the range is the overlap of run and dike window: a run of steps 0 to 1800 with a
// window of 3600 to 7200 s keeps 360 to 720.
TEST(StepRange, FromTheSimulatedWindowAndTheDikeWindow) {
  struct Case {
    const char* name;
    int time_unit_seconds;
    // Start and end count in time units, the step length in seconds.
    double start, end, time_step;
    int dike_flag;
    double window_start, window_end;  // seconds
    int first, last;
  };
  // The minutes case truncates at both ends: 0.5 x 60 / 7 = 4.28 gives 4, and 3 x 60 / 7 = 25.7
  // gives 25.
  const Case cases[] = {
      {"no dikes, hours 0-2, 10 s", 3600, 0.0, 2.0, 10.0, 0, 0.0, 0.0, 0, 720},
      {"no dikes, hours 2-5, 10 s", 3600, 2.0, 5.0, 10.0, 0, 0.0, 0.0, 720, 1800},
      {"dike series 3600-7200 s", 3600, 0.0, 5.0, 10.0, 1, 3600.0, 7200.0, 360, 720},
      {"dike window wider than the run", 3600, 1.0, 2.0, 10.0, 1, 0.0, 36000.0, 360, 720},
      {"dike count read as 0 ignores the window", 3600, 0.0, 1.0, 10.0, 0, 1800.0, 2000.0, 0,
       360},
      // 0.0146 hours over 0.125 s is 420.48 steps: truncated.
      {"truncation toward zero", 3600, 0.0, 0.0146, 0.125, 0, 0.0, 0.0, 0, 420},
      {"minutes", 60, 0.5, 3.0, 7.0, 0, 0.0, 0.0, 4, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunControl rc;
    rc.seconds_per_time_unit = c.time_unit_seconds;
    rc.start_time = c.start;
    rc.end_time = c.end;
    rc.dike_flag = c.dike_flag;
    rc.dike_window_start = c.window_start;
    rc.dike_window_end = c.window_end;
    // Must exist before the call, whose console line it catches.
    flood_test::ConsoleCapture capture;
    set_step_range(rc, c.time_step);
    const std::string console = capture.text();
    EXPECT_EQ(rc.first_step, c.first);
    EXPECT_EQ(rc.last_step, c.last);
    // The window stays in time units for the rest of the run.
    EXPECT_EQ(rc.dike_window_start, c.window_start / c.time_unit_seconds);
    // One free-form line with the two step numbers.
    std::istringstream shown(console);
    // Reading from empty text leaves these at -1, which no case expects; a start of 0 would match
    // several first steps.
    int first = -1, last = -1;
    shown >> first >> last;
    EXPECT_EQ(first, c.first) << console;
    EXPECT_EQ(last, c.last) << console;
    EXPECT_EQ(console.back(), '\n');
  }
}

// The end lies at 3600 s, so dividing by a zero step has no finite result to store as a step
// number; the call has to throw.
TEST(StepRange, ZeroTimeStepIsRefused) {
  RunControl rc;
  rc.seconds_per_time_unit = 3600.0;
  rc.end_time = 1.0;
  EXPECT_THROW(set_step_range(rc, 0.0), recordio::FatalError);
}

// Step number x initial length is compared with the halving time: 360 x 10 s is exactly 1 h and
// not yet past it, 361 x 10 s = 3610 s is.
TEST(Halving, TimeStepHalvesOnceAfterHalvingTime) {
  RunControl rc;
  rc.seconds_per_time_unit = 3600.0;
  rc.halving_time = 1.0;
  rc.time_step = 10.0;
  halve_time_step_if_due(rc, 360, 10.0);
  EXPECT_EQ(rc.time_step, 10.0) << "step 360 ends exactly at the halving time";
  halve_time_step_if_due(rc, 361, 10.0);
  EXPECT_EQ(rc.time_step, 5.0);
  halve_time_step_if_due(rc, 900, 10.0);
  EXPECT_EQ(rc.time_step, 5.0) << "the step is halved from its initial length, once";

  // Step 720 is at 2 h, far short of 99 h, so the restored length must survive.
  rc.time_step = 10.0;
  rc.halving_time = 99.0;
  halve_time_step_if_due(rc, 720, 10.0);
  EXPECT_EQ(rc.time_step, 10.0);
}

// A 3 x 2 grid of 10 m x 20 m cells, one column run per column over both rows, two
// stations with series 0 .. 1.
class LateralVolumeTest : public flood_test::ScratchDirTest {
 protected:
  void SetUp() override {
    RunControl& rc = model_.rc;
    rc.ncols = 3;
    rc.nrows = 2;
    rc.cell_dx = 10.0;
    rc.cell_dy = 20.0;
    rc.series_intervals = 1;
    rc.station_count = rc.station_flag = 2;
    rc.dike_count = 1;
    rc.pump_count = 1;
    rc.NDY1 = rc.NV = 3;
    // The sizes and counts above have to be set first, because the arrays are dimensioned from
    // them; the runs and series below are then written into that storage.
    allocate_model_arrays(model_);
    fill_full_grid_runs(model_);
    ModelArrays& a = model_.a;
    // Indexed by series index, then station. Station 2 holds ten times station 1's values, so
    // swapped stations change the sums.
    a.station_series(0, 1) = 1.0;
    a.station_series(1, 1) = 2.0;
    a.station_series(0, 2) = 10.0;
    a.station_series(1, 2) = 20.0;
    recordio::open(kCheckUnit, "2dcheck.out", recordio::Status::kUnknown);
  }

  Model model_;
};

TEST_F(LateralVolumeTest, StationRainIsScaledListedAndSummedOverEachStationsCells) {
  model_.rc.rain_mode = 1;
  model_.rc.rain_factor = 2.0;
  ModelArrays& a = model_.a;
  // Column 1 takes station 1, columns 2 and 3 station 2, except one cell with no station.
  for (int J = 1; J <= 2; ++J) {
    a.cell_station(1, J) = 1;
    a.cell_station(2, J) = 2;
    a.cell_station(3, J) = 2;
  }
  // Were this cell still counted for station 2, the volume would be 0.2 x (12 + 4 x 60) = 50.4
  // instead of 38.4.
  a.cell_station(3, 2) = 0;
  const double DIISUM = report_lateral_volume(model_);
  // Area 200 m2, mm to m: 0.2 per mm; station 1: 2 cells x (2 + 4); station 2: 3 x (20 + 40).
  EXPECT_DOUBLE_EQ(DIISUM, 0.2 * (2 * 6.0 + 3 * 60.0));
  EXPECT_EQ(a.station_series(1, 2), 40.0) << "the scaling stays in the series";
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  const std::size_t first = check.find("DII(           0 ,           1 )=");
  const std::size_t second = check.find("DII(           1 ,           1 )=");
  const std::size_t third = check.find("DII(           0 ,           2 )=");
  // These stop the test on a missing entry: npos is the largest size_t, so the order checks below
  // could pass with the last one absent.
  ASSERT_NE(first, std::string::npos) << check;
  ASSERT_NE(second, std::string::npos) << check;
  ASSERT_NE(third, std::string::npos) << check;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third) << "stations outer, series index inner";
  EXPECT_NE(check.find("   40.0000000"), std::string::npos) << check;
  EXPECT_EQ(console.text(), " Lateral Flow VOLUME DIISUM :=         38.4000\n");
}

// Here the number of cells per station plays no part: each series value counts once over one
// cell's area, 0.2 x 0.5 x 33 = 3.3.
TEST_F(LateralVolumeTest, PointSourcesSumEachStationOnceWithoutListing) {
  model_.rc.rain_mode = 0;
  model_.rc.source_switch = 1;
  model_.rc.rain_factor = 0.5;
  EXPECT_DOUBLE_EQ(report_lateral_volume(model_), 0.2 * 0.5 * (1.0 + 2.0 + 10.0 + 20.0));
  EXPECT_EQ(closed_file(kCheckUnit, "2dcheck.out"), "");

  model_.rc.source_switch = 0;
  EXPECT_EQ(report_lateral_volume(model_), 0.0);
}

// The factor of 3 must not reach gridded rain: 5 + 7 = 12 mm gives 2.4, not 7.2.
TEST_F(LateralVolumeTest, GriddedRainSumsEveryDomainCellAndIndex) {
  model_.rc.rain_mode = 4;
  model_.rc.rain_factor = 3.0;
  allocate_rain_field(model_);
  ModelArrays& a = model_.a;
  a.rain_grid(2, 1, 0) = 5.0;
  a.rain_grid(2, 1, 1) = 7.0;
  a.rain_grid(0, 0, 0) = 1000.0;  // margin: not a domain cell
  // A leftover total that the report has to clear.
  a.rain_total(1, 1) = 9.0;
  EXPECT_DOUBLE_EQ(report_lateral_volume(model_), 0.2 * 12.0);
  EXPECT_EQ(a.rain_total(1, 1), 0.0);
  EXPECT_EQ(a.station_series(0, 1), 1.0) << "gridded rain leaves the station series alone";
}

// The peak depth and the front time are flood statistics, which a run keeps when it takes
// snapshots; TMAXI no step writes, and it stays unallocated.
class EndOfRunTest : public LateralVolumeTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which allocates the arrays; set afterwards, the peak depth and
    // front time written by the tests would have no storage.
    model_.rc.snapshot_count = 1;
    LateralVolumeTest::SetUp();
  }
};

TEST_F(EndOfRunTest, TextFormWritesHeaderAndTwoGridsEightPerRecord) {
  RunControl& rc = model_.rc;
  ModelArrays& a = model_.a;
  rc.output_mode = 0;
  rc.minimum_depth = 0.001;
  for (int J = 1; J <= 2; ++J) {
    for (int I = 1; I <= 3; ++I) {
      // Each value spells its row and column, so the expected text shows the column index running
      // fastest.
      a.Z(I, J) = 10 * J + I;
      // The text form subtracts the minimum depth from the peak: 0.501 - 0.001 prints as 0.500,
      // while the front time stays 2.000.
      a.peak_depth(I, J) = 0.501;
      a.front_time(I, J) = 2.0;
    }
  }
  recordio::open(kPeakDepthUnit, "FOR080.DAT", recordio::Status::kUnknown);
  recordio::open(kTmaxiUnit, "FOR085.DAT", recordio::Status::kUnknown);
  recordio::open(kFrontTimeUnit, "FOR090.DAT", recordio::Status::kUnknown);
  write_end_of_run_grids(model_);
  const std::string header =
      "       3      2    10.000    20.000\n"
      " Z(I,J)=\n"
      "    11.000    12.000    13.000    21.000    22.000    23.000\n";
  EXPECT_EQ(closed_file(kPeakDepthUnit, "FOR080.DAT"),
            header + " FRONT(I,J)=\n" + "     0.500     0.500     0.500     0.500     0.500     0.500\n");
  // The unallocated TMAXI counts as 0 in every cell, and less the minimum depth that prints as
  // -0.001.
  EXPECT_EQ(closed_file(kTmaxiUnit, "FOR085.DAT"),
            header + " TMAXI(I,J)=\n" + "    -0.001    -0.001    -0.001    -0.001    -0.001    -0.001\n");
  EXPECT_EQ(closed_file(kFrontTimeUnit, "FOR090.DAT"),
            header + " FRONT(I,J)=\n" + "     2.000     2.000     2.000     2.000     2.000     2.000\n");
}

// Unlike the text form, nothing is subtracted: 0.25 and 1.5 come out as stored, with row 2 printed
// above row 1.
TEST_F(EndOfRunTest, RasterFormWritesTheGridsUnchangedNorthernRowFirst) {
  RunControl& rc = model_.rc;
  ModelArrays& a = model_.a;
  rc.output_mode = 1;
  rc.minimum_depth = 0.001;
  rc.cellsize = 10.0;
  rc.xllcorner = 250000.75;
  rc.yllcorner = 2572000.0;
  rc.NODATA_value = -9999;
  a.peak_depth(1, 1) = 0.25;
  a.peak_depth(3, 2) = 1.5;
  // With the raster buffer as the set-up leaves it, and freed as a run without raster
  // snapshots has it at its end.
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "raster buffer freed" : "raster buffer allocated");
    // An empty grid takes the buffer's place, so the second pass fails if the writer relies on
    // storage left from the set-up.
    if (freed) a.raster_buffer = Grid2<double>();
    recordio::open(kPeakDepthUnit, "FOR080.DAT", recordio::Status::kUnknown);
    recordio::open(kTmaxiUnit, "FOR085.DAT", recordio::Status::kUnknown);
    recordio::open(kFrontTimeUnit, "FOR090.DAT", recordio::Status::kUnknown);
    write_end_of_run_grids(model_);
    const std::string peak = closed_file(kPeakDepthUnit, "FOR080.DAT");
    const std::size_t rows = peak.find("NODATA_value");
    ASSERT_NE(rows, std::string::npos) << peak;
    EXPECT_EQ(peak.substr(0, 15), "ncols         3");
    // The grid rows begin after the end of the NODATA_value line, the last of the header.
    EXPECT_EQ(peak.substr(peak.find('\n', rows) + 1),
              "   0.00   0.00   1.50\n   0.25   0.00   0.00\n");
    EXPECT_NE(closed_file(kTmaxiUnit, "FOR085.DAT").find("   0.00   0.00   0.00\n"),
              std::string::npos);
  }
}

TEST_F(EndOfRunTest, OtherOutputModesWriteNothing) {
  model_.rc.output_mode = 2;
  recordio::open(kPeakDepthUnit, "FOR080.DAT", recordio::Status::kUnknown);
  write_end_of_run_grids(model_);
  EXPECT_EQ(closed_file(kPeakDepthUnit, "FOR080.DAT"), "");
}

}  // namespace
}  // namespace sheetflow
