// The data of the variogram fit: the rain gauges as the kriging sees them, the gauge-pair
// work arrays, the distance intervals and the fitted parameters.
#pragma once

#include "recordio/grid.h"

namespace sheetflow {

using recordio::Array1;

// Rain gauges: position in geographic degrees and the total of each gauge's series, 1 .. n.
struct RainGauges {
  Array1<double> lon, lat, total;
  int count() const { return lon.size(); }
};

// One entry per gauge pair, 1 .. n(n-1)/2: distance in km and squared difference of totals.
struct GaugePairs {
  Array1<double> distance, squared_difference;
  int count() const { return distance.size(); }
};

// Distance intervals of the sorted pairs, 1 .. nint.
struct VariogramIntervals {
  Array1<int> count;
  Array1<double> mean_distance;
  Array1<double> data_variance;  // mean squared difference, not halved
  int nint() const { return count.size(); }
};

// The fitted exponential variogram C (1 - exp(-Alpha d)) and the standard deviation of the
// gauge totals.
struct VariogramFit {
  double C = 0.0;
  double Alpha = 0.0;
  double sigma = 0.0;
};

}  // namespace sheetflow
