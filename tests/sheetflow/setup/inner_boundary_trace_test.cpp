#include "sheetflow/setup/inner_boundary_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sheetflow {
namespace {


void expect_corners(const StaircaseTrace& trace, const std::vector<Corner>& expected) {
  ASSERT_EQ(trace.corners.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(trace.corners[k].x, expected[k].x);
    EXPECT_EQ(trace.corners[k].y, expected[k].y);
  }
}

TEST(StartEdge, TakesTheEdgeOfTheSpanHoldingThePoint) {
  const std::vector<double> centres = {1010.0, 1030.0, 1050.0};
  struct Case {
    double v;
    double edge;
  } cases[] = {
      {1000.0, 1000.0},  // lower edge of the first span
      {1005.0, 1000.0},  // below the first centre
      {990.0, 1000.0},   // outside, below: first column's west edge
      {1020.0, 1020.0},  // a span's lower end belongs to it
      {1039.9, 1020.0},
      {1049.0, 1040.0},
      {1050.0, 1060.0},  // at the last centre: the east edge wins
      {1200.0, 1060.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(start_edge(c.v, centres, 20.0), c.edge);
  }
}

TEST(StartEdge, PointInAGapBetweenRoundedCentresIsItsOwnCorner) {
  // Centres rounded in the grid file leave a gap between 1020 and 1021.
  const std::vector<double> centres = {1010.0, 1031.0, 1051.0};
  EXPECT_EQ(start_edge(1020.5, centres, 20.0), 1020.5);
  EXPECT_EQ(start_edge(1030.0, centres, 20.0), 1021.0);
}

TEST(TraceStaircase, WallOnAGridLineGivesOneCornerPerColumn) {
  // (1010, 2040) to (1190, 2040), moved to Y2 = 2041 because the ends share y.
  const WallSegment s{1010.0, 2040.0, 1190.0, 2041.0};
  const StaircaseTrace trace = trace_staircase(s, {1000.0, 2040.0}, 20.0, 20.0, 100);
  EXPECT_EQ(trace.end, TraceEnd::kReachedEnd);
  std::vector<Corner> expected;
  for (int k = 0; k <= 10; ++k) expected.push_back({1000.0 + 20.0 * k, 2040.0});
  expect_corners(trace, expected);
}

TEST(TraceStaircase, WallThroughCellCentresIsLiftedOnceAndStops) {
  const WallSegment s{1010.0, 2010.0, 1190.0, 2011.0};
  const StaircaseTrace trace = trace_staircase(s, {1000.0, 2000.0}, 20.0, 20.0, 100);
  EXPECT_EQ(trace.end, TraceEnd::kReachedEnd);
  expect_corners(trace, {{1000.0, 2000.0}, {1020.0, 2000.0}, {1020.0, 2020.0}});
}

TEST(TraceStaircase, DiagonalStepsAlongOneAxisAtATime) {
  const WallSegment s{1000.0, 2000.0, 1100.0, 2100.0};
  const StaircaseTrace trace = trace_staircase(s, {1000.0, 2000.0}, 20.0, 20.0, 100);
  EXPECT_EQ(trace.end, TraceEnd::kReachedEnd);
  ASSERT_GE(trace.corners.size(), 2u);
  for (std::size_t k = 1; k < trace.corners.size(); ++k) {
    SCOPED_TRACE(k);
    const double dx = std::fabs(trace.corners[k].x - trace.corners[k - 1].x);
    const double dy = std::fabs(trace.corners[k].y - trace.corners[k - 1].y);
    EXPECT_TRUE((dx == 20.0 && dy == 0.0) || (dx == 0.0 && dy == 20.0));
  }
  EXPECT_GE(trace.corners.back().x, 1100.0 - 20.0);
  EXPECT_GE(trace.corners.back().y, 2100.0 - 20.0);
}

TEST(TraceStaircase, WestAndDownUsesTheMirroredRules) {
  // A segment of the structures case: f first, then g, then the end in x.
  const WallSegment s{250035.0, 2572115.0, 250005.0, 2572075.0};
  const StaircaseTrace trace = trace_staircase(s, {250020.0, 2572120.0}, 20.0, 20.0, 14);
  EXPECT_EQ(trace.end, TraceEnd::kReachedEnd);
  expect_corners(trace, {{250020.0, 2572120.0},
                         {250020.0, 2572100.0},
                         {250020.0, 2572080.0},
                         {250000.0, 2572080.0}});
}

TEST(TraceStaircase, EastAndUpAlternatesRowsAndColumns) {
  const WallSegment s{250100.0, 2572000.0, 250140.0, 2572040.0};
  const StaircaseTrace trace = trace_staircase(s, {250100.0, 2572000.0}, 20.0, 20.0, 14);
  EXPECT_EQ(trace.end, TraceEnd::kReachedEnd);
  expect_corners(trace, {{250100.0, 2572000.0},
                         {250100.0, 2572020.0},
                         {250120.0, 2572020.0},
                         {250120.0, 2572040.0},
                         {250140.0, 2572040.0}});
}

TEST(TraceStaircase, RowRulesTakeTheirClosedEndOnTheSideTheTraceComesFrom) {
  // From corner (100, 100) on a 20 m grid (w = h = 10) each steep segment crosses the next
  // row's edge exactly at an end of a rule's interval, far from the next column's edge, so
  // rules a to c do not apply. East and west (and up and down) close opposite ends.
  struct Case {
    const char* name;
    WallSegment s;
    std::vector<Corner> appended;
  } cases[] = {
      {"east up, xu = xc + w: d", {105.0, 70.0, 115.0, 170.0}, {{100.0, 120.0}}},
      {"west up, xu = xc - w: d", {95.0, 70.0, 85.0, 170.0}, {{100.0, 120.0}}},
      {"west up, xu = xn: e", {85.0, 70.0, 75.0, 170.0}, {{100.0, 120.0}, {80.0, 120.0}}},
      {"east down, xd = xc - w: f", {85.0, 130.0, 105.0, -70.0}, {{100.0, 80.0}}},
      {"west down, xd = xc + w: f", {115.0, 130.0, 95.0, -70.0}, {{100.0, 80.0}}},
      {"east down, xd = xc + w: g", {105.0, 130.0, 115.0, 30.0}, {{100.0, 80.0}, {120.0, 80.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for exactly the rule's own corners: a rule of the wrong length cannot fit them.
    const int capacity = 1 + static_cast<int>(c.appended.size());
    const StaircaseTrace trace = trace_staircase(c.s, {100.0, 100.0}, 20.0, 20.0, capacity);
    ASSERT_EQ(trace.corners.size(), c.appended.size() + 1);
    for (std::size_t k = 0; k < c.appended.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(trace.corners[k + 1].x, c.appended[k].x);
      EXPECT_EQ(trace.corners[k + 1].y, c.appended[k].y);
    }
  }
}

TEST(TraceStaircase, FullListEndsTheTraceAtItsCapacity) {
  const WallSegment s{1010.0, 2040.0, 1190.0, 2041.0};
  const StaircaseTrace trace = trace_staircase(s, {1000.0, 2040.0}, 20.0, 20.0, 4);
  EXPECT_EQ(trace.end, TraceEnd::kListFull);
  EXPECT_EQ(trace.corners.size(), 4u);
}

TEST(TraceStaircase, TwoCornerStepWithOnePlaceLeftEndsSilently) {
  // Rule c (along x, then up a row) is the first step; only one place is left after the start.
  const WallSegment s{1010.0, 2010.0, 1190.0, 2011.0};
  const StaircaseTrace trace = trace_staircase(s, {1000.0, 2000.0}, 20.0, 20.0, 2);
  EXPECT_EQ(trace.end, TraceEnd::kNoPlaceForStep);
  expect_corners(trace, {{1000.0, 2000.0}});
}

TEST(TraceStaircase, CornerFarFromTheLineEndsWithoutProgress) {
  // Starting half way up the left edge of a 45-degree line: no rule reaches the line.
  const WallSegment s{0.0, 0.0, 100.0, 100.0};
  const StaircaseTrace trace = trace_staircase(s, {0.0, 50.0}, 20.0, 20.0, 100);
  EXPECT_EQ(trace.end, TraceEnd::kNoRuleApplies);
  expect_corners(trace, {{0.0, 50.0}});
}

TEST(TraceStaircase, ZeroCellSizeStopsAtTheCapacity) {
  // A broken grid must not loop: every step stays in place, the list fills up.
  const WallSegment s{0.0, 0.0, 100.0, 1.0};
  const StaircaseTrace trace = trace_staircase(s, {0.0, 0.0}, 0.0, 20.0, 7);
  EXPECT_LE(trace.corners.size(), 7u);
  EXPECT_NE(trace.end, TraceEnd::kReachedEnd);
}

}  // namespace
}  // namespace sheetflow
