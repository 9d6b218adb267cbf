#include "sheetflow/run/volume_balance.h"

#include <gtest/gtest.h>

#include "console_capture.h"
#include "hand_made_model.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/run/outputs.h"
#include "test_files.h"

namespace sheetflow {
namespace {

using flood_test::read_file;
using flood_test::ScratchDir;
using testing::make_model;

// A 2 x 1 grid in hours with 7 s steps and a record every 600 s; one output station in
// cell (2, 1). FOR100.DAT, the station file and the console are captured.
class Reports : public ::testing::Test {
 protected:
  Reports() : model(make_model({.ncols = 2, .nrows = 1, .output_stations = 1})) {
    recordio::open(100, "FOR100.DAT", recordio::Status::kUnknown);
    recordio::open(101, "st1.out", recordio::Status::kUnknown);
    RunControl& rc = model.rc;
    rc.time_step = 7.0;
    model.driver.initial_time_step = 7.0;
    ModelArrays& a = model.a;
    a.IA(1) = 2;
    a.IB(1) = 1;
    a.station_unit(1) = 101;
    a.Z(2, 1) = 9.9;
    a.depth_after_sweep(1, 1) = 0.101;
    a.cover(1, 1) = 0.5;
    a.depth_after_sweep(2, 1) = 0.201;
    model.driver.inflow_volume = 30.0;
    model.driver.pumped_volume = 1.25;
  }
  ~Reports() override {
    recordio::close(100);
    recordio::close(101);
  }
  void run_steps(std::initializer_list<int> steps) {
    for (const int step : steps) {
      model.driver.step = step;
      write_step_outputs(model);
    }
    recordio::close(100);
    recordio::close(101);
  }

  ScratchDir scratch;
  flood_test::ConsoleCapture console;
  Model model;
};

TEST_F(Reports, RecordsOnlyAtMultiplesOfTheReportInterval) {
  // Step 600 ends at 4200 s = 7 x 600 s; steps 599 and 601 do not.
  run_steps({599, 600, 601});
  // Stored: (0.1 + 0.2) m x 100 m2 x (1 - mean cover 0.25).
  const std::string balance =
      "   1.167          30.00          22.50           7.50           1.25\r\n";
  EXPECT_EQ(read_file("FOR100.DAT"), balance);
  // The console shows the same record, line end included.
  EXPECT_EQ(console.bytes(), balance);
  EXPECT_EQ(read_file("st1.out"), "   1.167   9.90000  10.10000\r\n");
}

TEST_F(Reports, StationRecordNeedsWholeSecondsToo) {
  // 1.5 s steps and interval: step 3 ends at 4.5 s, a report time, but 4 whole seconds are
  // not a multiple of 1.5 s.
  model.rc.seconds_per_time_unit = 1.0;
  model.rc.time_step = 1.5;
  model.driver.initial_time_step = 1.5;
  model.rc.report_interval = 1.5;
  run_steps({3});
  EXPECT_EQ(read_file("FOR100.DAT"),
            "   4.000          30.00          22.50           7.50           1.25\r\n");
  EXPECT_EQ(read_file("st1.out"), "");
}

TEST_F(Reports, NoWetCellStoresNothing) {
  model.a.depth_after_sweep.fill(model.rc.minimum_depth);
  EXPECT_EQ(stored_volume(model), 0.0);
  model.a.depth_after_sweep(2, 1) = 0.051;
  EXPECT_DOUBLE_EQ(stored_volume(model), 5.0);
  // Cells outside the column runs do not count.
  model.a.NDYY(2, 2) = 0;
  EXPECT_EQ(stored_volume(model), 0.0);
}

}  // namespace
}  // namespace sheetflow
