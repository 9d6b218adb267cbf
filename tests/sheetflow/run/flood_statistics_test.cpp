#include "sheetflow/run/flood_statistics.h"

#include <gtest/gtest.h>

#include "hand_made_model.h"

namespace sheetflow {
namespace {

using testing::make_model;

// Hours as unit, end time 5 h, flooded from 0.1 m; a dike into cell (3, 1). The statistics
// are taken at the snapshots, so the model has one.
class FloodStatistics : public ::testing::Test {
 protected:
  FloodStatistics() : model(make_model({.dikes = 1, .snapshots = 1})) {
    model.rc.wet_threshold = 0.1;
    model.rc.end_time = 5.0;
    model.a.dike_table(1, 1) = 3;
    model.a.dike_table(1, 2) = 1;
  }
  // A snapshot at `hours` with depth h in cell (1, 1).
  void snapshot(double hours, double h) {
    model.a.depth_after_sweep(1, 1) = h;
    update_flood_statistics(model, static_cast<int>(hours * 3600), hours);
  }
  Model model;
};

TEST_F(FloodStatistics, FloodedSpansAddUpInDays) {
  struct Snap {
    double hours, h;
    int state;
    double start, days, peak;
  };
  const Snap snaps[] = {
      {0.5, 0.05, 0, 0.0, 0.0, 0.05},               // below the threshold: stays dry
      {1.0, 0.1, 1, 3600.0, 0.0, 0.1},              // reaches it: flooded from 1 h
      {2.0, 0.3, 1, 3600.0, 0.0, 0.3},              // still flooded, start kept
      {3.0, 0.05, 0, 3600.0, 7200.0 / 86400, 0.3},  // ends: 2 h added
      {4.0, 0.2, 1, 14400.0, 7200.0 / 86400, 0.3},  // flooded again from 4 h
      {5.0, 0.2, 0, 14400.0, 7200.0 / 86400 + 3600.0 / 86400, 0.3},  // end time closes it
  };
  for (const Snap& s : snaps) {
    SCOPED_TRACE(::testing::Message() << s.hours << " h");
    snapshot(s.hours, s.h);
    EXPECT_EQ(model.a.wet_state(1, 1), s.state);
    EXPECT_EQ(model.a.wet_start_time(1, 1), s.start);
    EXPECT_DOUBLE_EQ(model.a.flood_duration(1, 1), s.days);
    EXPECT_EQ(model.a.peak_depth(1, 1), s.peak);
  }
}

TEST_F(FloodStatistics, CellFirstFloodedAtTheEndTimeCountsNothing) {
  snapshot(5.0, 0.5);
  EXPECT_EQ(model.a.wet_state(1, 1), 0);
  EXPECT_EQ(model.a.wet_start_time(1, 1), 18000.0);
  EXPECT_EQ(model.a.flood_duration(1, 1), 0.0);
}

TEST_F(FloodStatistics, FrontTimeWhileAtMostOnePercentOfTheDikeCell) {
  model.a.depth_after_sweep(3, 1) = 1.0;
  snapshot(1.0, 0.005);
  EXPECT_EQ(model.a.front_time(1, 1), 1.0);
  // 0.01 / 1.0 lies above the single-precision 0.01: the front time stays.
  snapshot(2.5, 0.01);
  EXPECT_EQ(model.a.front_time(1, 1), 1.0);
  snapshot(3.0, 0.0099);
  EXPECT_EQ(model.a.front_time(1, 1), 3.0);
  // A dry dike cell (depth exactly 0) is ignored.
  model.a.depth_after_sweep(3, 1) = 0.0;
  snapshot(4.0, 0.0);
  EXPECT_EQ(model.a.front_time(1, 1), 3.0);
}

TEST_F(FloodStatistics, MarginCellsAreLeftAlone) {
  model.a.depth_after_sweep(0, 1) = 1.0;
  model.a.depth_after_sweep(4, 3) = 1.0;
  snapshot(1.0, 0.0);
  EXPECT_EQ(model.a.peak_depth(0, 1), 0.0);
  EXPECT_EQ(model.a.peak_depth(4, 3), 0.0);
  EXPECT_EQ(model.a.wet_state(0, 1), 0);
}

}  // namespace
}  // namespace sheetflow
