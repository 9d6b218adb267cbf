#include "sheetflow/run/series_interpolation.h"

#include <gtest/gtest.h>

#include <vector>

namespace sheetflow {
namespace {

// Five points of y = x^3, so that each window gives a different polynomial.
const std::vector<double> kX = {0.0, 1.0, 2.0, 3.0, 4.0};
const std::vector<double> kCube = {0.0, 1.0, 8.0, 27.0, 64.0};

TEST(SeriesInterpolation, WindowChoiceAndRange) {
  struct Case {
    const char* what;
    double x;
    int order;
    double expected;
  };
  const Case cases[] = {
      // n = 4, m = 2, x in (X2, X3): k = 3, lo = 2, hi = 3, the line through (2, 8), (3, 27).
      {"linear between points 2 and 3", 2.5, 2, 17.5},
      // m = 3, x = X(0): window 0..2 returns Y(0).
      {"first point, quadratic window", 0.0, 3, 0.0},
      // m = 3, x = 1.5: k = 2, lo = 1, hi = 3: through 1, 8, 27 (window 0..2 would give 3.75).
      {"centred quadratic window", 1.5, 3, 3.0},
      // m = 3, x = 3.5: k = 4, hi clipped to 4, lo = 2: through 8, 27, 64.
      {"window clipped at the end", 3.5, 3, 43.25},
      // m = 1: the single point at or after x.
      {"one-point window", 2.5, 1, 27.0},
      {"one-point window on a point", 2.0, 1, 8.0},
      {"last point is inside", 4.0, 2, 64.0},
      {"first point is inside", 0.0, 2, 0.0},
      {"before the first point", -0.001, 2, 0.0},
      {"one second past the last point", 5.0, 2, 0.0},
      {"all points when m = n + 1", 2.5, 5, 15.625},
      {"all points when m = n", 2.5, 4, 15.625},
      {"all points when m = 0", 2.5, 0, 15.625},
      {"all points when m < 0", 1.5, -1, 3.375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(interpolate_series(kX, kCube, c.x, c.order), c.expected, 1e-12);
  }
}

TEST(SeriesInterpolation, DegenerateSeries) {
  const std::vector<double> none;
  EXPECT_EQ(interpolate_series(none, none, 0.0, 2), 0.0);
  const std::vector<double> t = {3600.0};
  const std::vector<double> v = {2.5};
  EXPECT_EQ(interpolate_series(t, v, 3600.0, 2), 2.5);
  EXPECT_EQ(interpolate_series(t, v, 3601.0, 2), 0.0);
}

TEST(SeriesInterpolation, TermIsValueTimesRunningProductOfQuotients) {
  // Y(i) * ((1 * q1) * q2) and ((Y(i) * q1) * q2) differ in the last bit here; the reference
  // value was evaluated with the first grouping.
  const std::vector<double> t = {0.0, 3.0, 7.0};
  const std::vector<double> v = {-1.4, -4.28, 41.06};
  EXPECT_EQ(interpolate_series(t, v, 4.38, 0), 5.011756857142856);
  EXPECT_EQ(interpolate_series(t, v, 4.38, 3), 5.011756857142856);
}

}  // namespace
}  // namespace sheetflow
