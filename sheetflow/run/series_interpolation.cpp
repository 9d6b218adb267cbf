#include "sheetflow/run/series_interpolation.h"

#include <cassert>

namespace sheetflow {

double interpolate_series(std::span<const double> X, std::span<const double> Y, double x,
                          int order) {
  assert(X.size() == Y.size() && "series times and values differ in length");
  if (X.empty()) return 0.0;
  const int n = static_cast<int>(X.size()) - 1;
  if (x < X[0] || x > X[n]) return 0.0;

  // Window [lo, hi] of `order` points around k, the first point at or after x.
  int lo = 0;
  int hi = n;
  const int m = order;
  if (m > 0 && m < n) {
    int k = 0;
    while (x > X[k]) ++k;
    lo = k - m / 2;
    if (lo < 0) lo = 0;
    hi = lo + m - 1;
    if (hi > n) hi = n;
    lo = hi - m + 1;
  }

  // sum over i of Y(i) * prod over j != i of (x - X(j)) / (X(i) - X(j)), each quotient
  // formed first and multiplied into a running product that starts at 1.
  double sum = 0.0;
  for (int i = lo; i <= hi; ++i) {
    double product = 1.0;
    for (int j = lo; j <= hi; ++j) {
      if (j == i) continue;
      const double quotient = (x - X[j]) / (X[i] - X[j]);
      product = product * quotient;
    }
    sum = sum + Y[i] * product;
  }
  return sum;
}

}  // namespace sheetflow
