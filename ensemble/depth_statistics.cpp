/*
 * Reduces a stack of equally sized depth maps to four maps, one cell at a time. For each cell the
 * depths of the scenarios are gathered into a scratch vector, summed and counted on the way, and
 * then passed to quantile_of. The two label functions turn a probability or threshold into short
 * text.
 */
#include "ensemble/depth_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace floodens {

double quantile_of(std::vector<double>& values, double probability) {
  std::sort(values.begin(), values.end());
  // rank = (n - 1) p, between the order statistics below and above it
  const double rank = static_cast<double>(values.size() - 1) * probability;
  // Six values at probability 0.9 give rank 4.5: below 4, above 5, weight 0.5, halfway between the
  // two largest.
  const std::size_t below = static_cast<std::size_t>(std::floor(rank));
  // At probability 1 the rank is the last index, so the neighbour above is held there instead of
  // running past the end.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double weight = rank - static_cast<double>(below);
  return values[below] + weight * (values[above] - values[below]);
}

DepthStatistics depth_statistics(const std::vector<DepthMap>& maps, double probability,
                                 double threshold) {
  const std::size_t cells = maps.front().size();
  const double n = static_cast<double>(maps.size());
  DepthStatistics stats;
  stats.maximum.resize(cells);
  stats.mean.resize(cells);
  stats.quantile.resize(cells);
  stats.share_above.resize(cells);
  std::vector<double> values(maps.size());
  for (std::size_t c = 0; c < cells; ++c) {
    double sum = 0;
    int above = 0;
    for (std::size_t s = 0; s < maps.size(); ++s) {
      const double depth = maps[s][c];
      values[s] = depth;
      sum += depth;
      if (depth > threshold) ++above;
    }
    stats.maximum[c] = *std::max_element(values.begin(), values.end());
    stats.mean[c] = sum / n;
    stats.share_above[c] = above / n;
    // This sorts the scratch vector, which does no harm because the next cell overwrites each
    // entry.
    stats.quantile[c] = quantile_of(values, probability);
  }
  return stats;
}

std::string percent_label(double probability) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", std::round(probability * 1e8) / 1e6);
  return text;
}

std::string depth_label(double threshold) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", threshold);
  return text;
}

}  // namespace floodens
