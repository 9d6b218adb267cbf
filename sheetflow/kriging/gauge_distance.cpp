#include "sheetflow/kriging/gauge_distance.h"

#include <cmath>

namespace sheetflow {
namespace {
// The earth radius and pi as the program has always used them: single-precision values.
constexpr double kEarthRadiusKm = 6366.2001953125;
constexpr double kPi = 3.1415925025939941;
}  // namespace

double distance_km(double lon1, double lat1, double lon2, double lat2) {
  // dy = |lat1 - lat2| * R * pi / 180
  const double dy = std::fabs(lat1 - lat2) * kEarthRadiusKm * kPi / 180.0;
  double dlon = std::fabs(lon1 - lon2);
  if (dlon > 180.0) dlon = 360.0 - dlon;
  // dx = (cos(|lat1| pi/180) + cos(|lat2| pi/180)) * 0.5 * R * dlon * pi / 180
  const double dx = (std::cos(std::fabs(lat1) * kPi / 180.0) +
                     std::cos(std::fabs(lat2) * kPi / 180.0)) *
                    0.5 * kEarthRadiusKm * dlon * kPi / 180.0;
  return std::sqrt(dx * dx + dy * dy);
}

double planar_distance(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace sheetflow
