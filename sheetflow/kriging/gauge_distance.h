// Distances between rain gauges and cell centres: great-circle-like distance in kilometres
// for points in geographic degrees, and the plain planar distance for model coordinates.
#pragma once

namespace sheetflow {

// Kilometres between (lon1, lat1) and (lon2, lat2), in degrees: north-south and east-west
// legs on a sphere of radius 6366.2 km, the east-west leg scaled by the mean cosine of the
// two latitudes; a longitude gap over 180 degrees is measured the short way round.
double distance_km(double lon1, double lat1, double lon2, double lat2);

// sqrt((x1 - x2)^2 + (y1 - y2)^2), in the units of the coordinates.
double planar_distance(double x1, double y1, double x2, double y2);

}  // namespace sheetflow
