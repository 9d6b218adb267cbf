#include "sheetflow/run/pumps.h"

#include <gtest/gtest.h>

#include "hand_made_model.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/run/forcing.h"
#include "test_files.h"

namespace sheetflow {
namespace {

using flood_test::read_file;
using flood_test::ScratchDir;
using testing::make_model;

const char* const kStartLog =
    "  \r\n"
    " PUMPING working   DEPTH=           0.01           9.21\r\n"
    " PUMS(    1)    T=      0.10   HR\r\n";
const char* const kFailureLog =
    "  \r\n"
    " PUMPING FAILURE   DEPTH=           0.01water stage=           9.21\r\n"
    " PUMS(    1)    T=      0.40   HR\r\n";

// One pump in cell (1, 1) of a 2 x 1 grid, stage 9.21 m: considered from 0.1 h (step 36 of
// 10 s), failing at 0.4 h (step 144), 0.001 m3/s. The logs go to files in a scratch folder.
class Pumps : public ::testing::Test {
 protected:
  Pumps() : model(make_model({.ncols = 2, .nrows = 1, .pumps = 1})) {
    recordio::open(98, "FOR098.DAT", recordio::Status::kUnknown);
    recordio::open(99, "FOR099.DAT", recordio::Status::kUnknown);
    ModelArrays& a = model.a;
    a.npum(1, 1) = 1;
    a.npum(1, 2) = 1;
    a.Z(1, 1) = 9.2;
    a.depth_after_sweep(1, 1) = 0.01;
    a.pump_start_stage(1) = 9.0;
    a.pump_failure_stage(1) = 100.0;
    a.pump_start_time(1) = 0.1;
    a.pump_failure_time(1) = 0.4;
    a.pump_discharge(1) = 0.001;
  }
  ~Pumps() override {
    recordio::close(98);
    recordio::close(99);
  }

  void run_steps(std::initializer_list<int> steps) {
    for (const int step : steps) {
      model.driver.step = step;
      apply_forcing(model);
    }
  }
  // Closes the logs and returns their contents.
  std::pair<std::string, std::string> logs() {
    recordio::close(98);
    recordio::close(99);
    return {read_file("FOR098.DAT"), read_file("FOR099.DAT")};
  }

  ScratchDir scratch;
  Model model;
};

TEST_F(Pumps, StartAndFailureAreLoggedOnceWithTheirTimes) {
  run_steps({35});
  EXPECT_EQ(model.a.pump_state(1), 0.0);
  EXPECT_EQ(model.a.lateral_inflow(1, 1), 0.0);
  run_steps({36});
  EXPECT_EQ(model.a.pump_state(1), 7.0);
  EXPECT_DOUBLE_EQ(model.a.lateral_inflow(1, 1), -1.0e-5);  // Q / A
  run_steps({37, 143, 144, 145});
  EXPECT_EQ(model.a.pump_discharge(1), 0.0);
  EXPECT_EQ(model.a.lateral_inflow(1, 1), 0.0);
  // Pumped at steps 36, 37 and 143: 3 x 10 s x 0.001 m3/s.
  EXPECT_DOUBLE_EQ(model.driver.pumped_volume, 0.03);
  // The removed water is part of the inflow balance.
  EXPECT_DOUBLE_EQ(model.driver.inflow_volume, -0.03);
  const auto [start, failure] = logs();
  EXPECT_EQ(start, kStartLog);
  EXPECT_EQ(failure, kFailureLog);
}

TEST_F(Pumps, DryCellLosesNothingButMessagesFollowTheStage) {
  // Depth 0 with the ground at 9.21: stage as before, no water to pump.
  model.a.depth_after_sweep(1, 1) = 0.0;
  model.a.Z(1, 1) = 9.21;
  run_steps({36, 144});
  EXPECT_EQ(model.driver.pumped_volume, 0.0);
  EXPECT_EQ(model.a.lateral_inflow(1, 1), 0.0);
  const auto [start, failure] = logs();
  EXPECT_NE(start.find("PUMPING working   DEPTH=           0.00           9.21"), std::string::npos)
      << start;
  EXPECT_NE(failure.find("PUMS(    1)    T=      0.40   HR"), std::string::npos) << failure;
}

TEST_F(Pumps, NotConsideredBeforeStartStepOrBelowStartStage) {
  model.rc.pump_start_step = 40;
  run_steps({36, 39});
  EXPECT_EQ(model.a.pump_state(1), 0.0);
  model.a.pump_start_stage(1) = 9.3;
  run_steps({40, 41});
  EXPECT_EQ(model.a.pump_state(1), 0.0);
  EXPECT_EQ(model.driver.pumped_volume, 0.0);
  const auto [start, failure] = logs();
  EXPECT_EQ(start, "");
  EXPECT_EQ(failure, "");
}

TEST_F(Pumps, StartTimeInTimeUnits) {
  // Start time 2 h with 10 s steps: first considered at step 720.
  model.a.pump_start_time(1) = 2.0;
  model.a.pump_failure_time(1) = 5.0;
  run_steps({719});
  EXPECT_EQ(model.a.pump_state(1), 0.0);
  run_steps({720});
  EXPECT_EQ(model.a.pump_state(1), 7.0);
}

TEST_F(Pumps, FailureStageStopsThePumpAtItsFirstConsideration) {
  model.a.pump_failure_stage(1) = 9.2;  // the stage 9.21 is above it
  run_steps({36});
  EXPECT_EQ(model.a.pump_discharge(1), 0.0);
  EXPECT_EQ(model.driver.pumped_volume, 0.0);
  const auto [start, failure] = logs();
  EXPECT_NE(start.find("T=      0.10"), std::string::npos) << start;
  EXPECT_NE(failure.find("T=      0.10"), std::string::npos) << failure;
}

TEST_F(Pumps, PumpThatWouldEmptyTheCellTakesNothing) {
  model.a.pump_discharge(1) = 1.0;  // 10 s x 0.01 m/s removes more than the 0.01 m there
  run_steps({36});
  EXPECT_EQ(model.a.lateral_inflow(1, 1), 0.0);
  EXPECT_EQ(model.driver.pumped_volume, 0.0);
}

}  // namespace
}  // namespace sheetflow
