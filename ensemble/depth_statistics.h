// Per-cell statistics of peak depth over the finished scenarios of an ensemble. The maps
// hold the cells of one row after another, northern row first, as the rasters store them;
// the scenarios are taken in plan order, so every sum is added in the same order.
#pragma once

#include <string>
#include <vector>

namespace floodens {

using DepthMap = std::vector<double>;

struct DepthStatistics {
  DepthMap maximum;
  DepthMap mean;
  DepthMap quantile;     // at the chosen probability
  DepthMap share_above;  // share of scenarios deeper than the threshold, 0 to 1
};

// `maps` holds one map per scenario, all of one size, at least one map.
// quantile: linear between order statistics, at rank (n - 1) * probability counted from 0
// (the same as numpy's default); share_above counts depths strictly above `threshold`.
DepthStatistics depth_statistics(const std::vector<DepthMap>& maps, double probability,
                                 double threshold);

// The quantile of `values` (sorted in place) at `probability` in 0 .. 1.
double quantile_of(std::vector<double>& values, double probability);

// The file name part of a probability or threshold: 0.9 -> "90" (percent), 0.5 -> "0.5".
std::string percent_label(double probability);
std::string depth_label(double threshold);

}  // namespace floodens
