// Collecting an ensemble into <out>/collect: scenarios.csv (one line per planned scenario:
// its table cells, how its run ended, its volumes and its peak depth) and the maps of the
// per-cell maximum, mean and quantile of peak depth over the finished scenarios and of the
// share of them deeper than a threshold, as GeoTIFF and ASCII rasters.
#pragma once

#include <string>

#include "ensemble/plan.h"

namespace floodens {

struct CollectOptions {
  double threshold = 0.5;  // metres
  double quantile = 0.9;   // probability, 0 .. 1
  std::string crs;         // coordinate system of the maps, empty for none
};

// Returns the number of finished scenarios the maps are made of. Throws FatalError when no
// scenario has finished or when two of them have different grids.
std::size_t collect_ensemble(const Plan& plan, const CollectOptions& options);

// The names of the four maps, without extension: peak_depth_max, peak_depth_mean,
// peak_depth_q<P>, share_above_<T>m.
std::vector<std::string> map_names(const CollectOptions& options);

}  // namespace floodens
