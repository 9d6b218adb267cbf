/*
 * Checks the end, start and midpoint times, in seconds, that compute_step_times gives a step
 * before and after the time step is halved, and how truncate_to_int treats fractions and values
 * beyond the int range.
 */
#include "sheetflow/run/step_times.h"

#include <gtest/gtest.h>

namespace sheetflow {
namespace {

TEST(StepTimes, BeforeAndAfterHalving) {
  // Hours as unit, 10 s steps, halved after 1 hour: K = 360.
  struct Case {
    const char* what;
    int step;
    double time_step;
    double now, prev, half;
  };
  const Case cases[] = {
      {"first step of a run", 0, 10.0, 0.0, -10.0, -5.0},
      {"ordinary step", 10, 10.0, 100.0, 90.0, 95.0},
      {"step K, not yet halved", 360, 10.0, 3600.0, 3590.0, 3595.0},
      {"first halved step", 361, 5.0, 3605.0, 3600.0, 3602.5},
      {"later halved step", 400, 5.0, 3800.0, 3795.0, 3797.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunControl rc;
    rc.seconds_per_time_unit = 3600.0;
    rc.halving_time = 1.0;
    rc.time_step = c.time_step;
    // The last argument is the initial step, which still times the part before halving: step 400
    // ends at 360 x 10 + 40 x 5 = 3800 s, and its midpoint lies 2.5 s earlier.
    const StepTimes t = compute_step_times(rc, c.step, 10.0);
    EXPECT_EQ(t.now, c.now);
    EXPECT_EQ(t.prev, c.prev);
    EXPECT_EQ(t.half, c.half);
  }
}

TEST(StepTimes, HalvingBeyondTheRunLeavesPlainSteps) {
  RunControl rc;
  rc.seconds_per_time_unit = 1.0;
  rc.halving_time = 1.0e9;
  rc.time_step = 7.0;
  const StepTimes t = compute_step_times(rc, 600, 7.0);
  EXPECT_EQ(t.now, 4200.0);
  EXPECT_EQ(t.prev, 4193.0);
  EXPECT_EQ(t.half, 4196.5);
}

TEST(StepTimes, TruncationTowardZeroSaturates) {
  EXPECT_EQ(truncate_to_int(2.9), 2);
  EXPECT_EQ(truncate_to_int(-0.9), 0);
  EXPECT_EQ(truncate_to_int(-1.5), -1);
  EXPECT_EQ(truncate_to_int(1.0e12), 2147483647);
  // The lowest int is written as a difference because 2147483648 on its own does not fit an int.
  EXPECT_EQ(truncate_to_int(-1.0e12), -2147483647 - 1);
}

}  // namespace
}  // namespace sheetflow
