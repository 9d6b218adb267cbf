// Distances in kilometres between points in degrees, and the planar distance.
#include "sheetflow/kriging/gauge_distance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sheetflow {
namespace {

constexpr double kR = 6366.2001953125;
constexpr double kPi = 3.1415925025939941;

TEST(DistanceKm, Cases) {
  struct Case {
    const char* name;
    double lon1, lat1, lon2, lat2;
    double expected;
  };
  // East-west leg at the equator: both cosines are 1.
  const double equator_leg = (1.0 + 1.0) * 0.5 * kR * 0.2 * kPi / 180.0;
  const Case cases[] = {
      {"0.1 degree of latitude", 121.0, 23.0, 121.0, 23.1, 0.1 * kR * kPi / 180.0},
      {"same point", 121.0, 23.0, 121.0, 23.0, 0.0},
      {"across the 180 meridian", 179.9, 0.0, -179.9, 0.0, equator_leg},
      {"0.2 degree along the equator", 10.0, 0.0, 10.2, 0.0, equator_leg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(distance_km(c.lon1, c.lat1, c.lon2, c.lat2), c.expected, 1e-9);
    // The arguments may come in either order.
    EXPECT_EQ(distance_km(c.lon1, c.lat1, c.lon2, c.lat2),
              distance_km(c.lon2, c.lat2, c.lon1, c.lat1));
  }
  EXPECT_NEAR(distance_km(121.0, 23.0, 121.0, 23.1), 11.111, 0.0005);
}

TEST(DistanceKm, EastWestLegUsesTheMeanCosineOfBothLatitudes) {
  // Southern latitudes count by their magnitude.
  const double lat1 = -30.0, lat2 = 40.0;
  const double dy = 70.0 * kR * kPi / 180.0;
  const double dx = (std::cos(30.0 * kPi / 180.0) + std::cos(40.0 * kPi / 180.0)) * 0.5 * kR *
                    1.5 * kPi / 180.0;
  EXPECT_NEAR(distance_km(100.0, lat1, 101.5, lat2), std::sqrt(dx * dx + dy * dy), 1e-9);
}

TEST(PlanarDistance, IsTheEuclideanDistance) {
  EXPECT_EQ(planar_distance(0.0, 0.0, 3.0, 4.0), 5.0);
  EXPECT_EQ(planar_distance(1080.0, 2160.0, 1080.0, 2160.0), 0.0);
  EXPECT_EQ(planar_distance(-3.0, 10.0, 0.0, 6.0), 5.0);
}

}  // namespace
}  // namespace sheetflow
