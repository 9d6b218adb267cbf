// Windowed Lagrange interpolation of a time series (the dike discharge hydrographs).
#pragma once

#include <span>

namespace sheetflow {

// Value at `x` of the series (X(0..n), Y(0..n)), X ascending, interpolated through a window
// of `order` neighbouring points (all n + 1 points when order <= 0 or order >= n). Outside
// [X(0), X(n)] the series has no value and the result is 0; so is the result of an empty
// series.
double interpolate_series(std::span<const double> X, std::span<const double> Y, double x,
                          int order);

}  // namespace sheetflow
