/*
 * Turns the gauge totals into the three parameters of an exponential variogram, reporting each
 * stage on the console as it goes. The pair arrays are filled, sorted by distance and averaged
 * into intervals; the Newton iteration then fits C and Alpha to those averages, while sigma comes
 * straight from the totals. The grouping takes consecutive pairs, so it is only meaningful after
 * the sort. The caller owns and sizes the pair arrays, and each fit overwrites them.
 */
#include "sheetflow/kriging/variogram_fit.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "sheetflow/kriging/console_dialogue.h"
#include "sheetflow/kriging/gauge_distance.h"
#include "sheetflow/kriging/variogram_newton.h"

namespace sheetflow {
namespace {

using recordio::kConsole;

// The cap takes effect from 2000 pairs, which 64 gauges are the first to exceed (2016 pairs).
constexpr int kMaxIntervals = 100;
constexpr int kPairsPerInterval = 20;
constexpr int kIntervalsPerPage = 23;
constexpr int kMaxFitAttempts = 10;
constexpr int kFitFailedStopCode = 2000;

// Runs the Newton iteration until it succeeds, at most ten times from the same start.
NewtonOutcome fit_until_success(const VariogramIntervals& intervals, double variogram_parameter) {
  for (int attempt = 1; attempt <= kMaxFitAttempts; ++attempt) {
    // Intervals and starting Alpha are the same on every attempt, so the outcome can change only
    // through the user's answer when the objective grows. Ending the iteration there counts as
    // converged.
    const NewtonOutcome outcome = run_newton_iteration(intervals, variogram_parameter);
    if (outcome.converged) return outcome;
    recordio::write_free(kConsole, "The trial value is no good.");
  }
  recordio::write_free(kConsole, "The variogram fit failed", kMaxFitAttempts,
                       "times; the run stops.");
  throw recordio::StopRun(kFitFailedStopCode,
                          "the variogram fit of the rain gauges did not converge in " +
                              std::to_string(kMaxFitAttempts) +
                              " attempts; check the gauge series and variogram_parameter "
                              "(record R4), or answer the dialogue differently");
}

// The fitted variance of every interval next to its data variance.
void report_fitted_variances(const VariogramIntervals& intervals, double C, double Alpha) {
  static const recordio::Layout kCounts("(2I15)");
  static const recordio::Layout kParameters(
      "(' Estimated Variance = ', 1P, E13.5, /, '              Alpha = ', 1P, E13.5, /, /, "
      "'    Distance    Data Var.   Fitted Var.')");
  static const recordio::Layout kFittedRow("(3(1P, E13.5))");
  recordio::write(kConsole, kCounts, intervals.nint(), 0);
  recordio::write(kConsole, kParameters, C, Alpha);
  for (int m = 1; m <= intervals.nint(); ++m) {
    // C is fitted to mean squared differences that are not halved, so it is twice the semivariance
    // sill; the covariance therefore uses C / 2. With C = 8, Alpha = 0.1 and h = 10 the fitted
    // value is 8 (1 - exp(-1)) = 5.06.
    const double h = intervals.mean_distance(m);
    // fitted = C (1 - exp(-Alpha h))
    const double fitted = C * (1.0 - std::exp(-Alpha * h));
    recordio::write(kConsole, kFittedRow, h, intervals.data_variance(m), fitted);
  }
}

// Standard deviation of the gauge totals (n - 1 in the denominator), after their mean zm.
double report_spread_of_totals(const RainGauges& gauges) {
  static const recordio::Layout kSpread("(A3, F15.3, A6, F15.3)");
  const int n = gauges.count();
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) sum = sum + gauges.total(k);
  const double zm = sum / static_cast<double>(n);
  double squares = 0.0;
  for (int k = 1; k <= n; ++k) {
    const double dev = gauges.total(k) - zm;
    squares = squares + dev * dev;
  }
  // Needs at least two gauges, or the division is 0 / 0. Totals 10 and 14 give zm = 12, squares =
  // 8 and sigma = 2.83.
  const double sigma = std::sqrt(squares / static_cast<double>(n - 1));
  recordio::write(kConsole, kSpread, "zm=", zm, "sigma=", sigma);
  return sigma;
}

}  // namespace

void build_gauge_pairs(const RainGauges& gauges, GaugePairs& pairs) {
  const int n = gauges.count();
  // Start values beyond any distance on earth, so the first pair replaces both.
  double largest = static_cast<double>(-1.0e37f);
  double smallest = static_cast<double>(1.0e37f);
  int k = 0;
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // Pairs are numbered consecutively: four gauges give (1,2), (1,3), (1,4), (2,3), (2,4),
      // (3,4) as 1 to 6. The arrays are not resized here.
      k = k + 1;
      const double d = distance_km(gauges.lon(i), gauges.lat(i), gauges.lon(j), gauges.lat(j));
      const double diff = gauges.total(i) - gauges.total(j);
      pairs.distance(k) = d;
      pairs.squared_difference(k) = diff * diff;
      if (d > largest) largest = d;
      if (d < smallest) smallest = d;
    }
  }
  recordio::write_free(kConsole, "The maximal distance is", largest, " km");
  recordio::write_free(kConsole, "The minimal distance is", smallest, " km");
}

void sort_pairs_by_distance(GaugePairs& pairs) {
  const int P = pairs.count();
  const std::span<double> d = pairs.distance.all();  // pair k at d[k - 1]
  const std::span<double> sq = pairs.squared_difference.all();
  bool settled = false;  // a pass without swaps: the later passes change nothing
  for (int pass = 1; pass <= P; ++pass) {
    recordio::write_free(kConsole, P - pass + 1);
    // Skips the work but not the loop, so the console still counts down to 1 after the order has
    // settled.
    if (settled) continue;
    // Neighbours 1 .. P - pass: larger distances move to the front; only a strictly smaller
    // earlier distance is swapped, so equal distances keep their order here. The entry that
    // moves back is carried along in registers and the choice is made without a branch,
    // since the swaps of scattered distances cannot be predicted.
    bool swapped = false;
    // Needs at least one pair. Distances 5, 9, 7 become 9, 7, 5 in the first pass, the second
    // finds no swap, and the reversal gives 5, 7, 9.
    double carried_d = d[0], carried_sq = sq[0];
    for (int k = 1; k <= P - pass; ++k) {
      const double next_d = d[k], next_sq = sq[k];
      const bool swap = carried_d < next_d;
      d[k - 1] = swap ? next_d : carried_d;
      sq[k - 1] = swap ? next_sq : carried_sq;
      carried_d = swap ? carried_d : next_d;
      carried_sq = swap ? carried_sq : next_sq;
      swapped = swapped || swap;
    }
    // The carried entry is now the smallest of this pass and exists only in the locals; without
    // this store it would be lost.
    d[P - pass] = carried_d;
    sq[P - pass] = carried_sq;
    settled = !swapped;
  }
  // Both arrays are reversed alike, so each squared difference stays with its distance.
  std::reverse(d.begin(), d.end());
  std::reverse(sq.begin(), sq.end());
}

VariogramIntervals group_pairs_into_intervals(const GaugePairs& pairs) {
  static const recordio::Layout kIntervalRecord("(2(1P, E15.7), I5)");
  const int P = pairs.count();
  // The lower bound of 1 keeps the next division valid when there are fewer than 20 pairs. For P =
  // 45, nint = 2 and L = 22, giving pairs 1 to 22 and 23 to 45.
  const int nint = std::max(std::min(P / kPairsPerInterval, kMaxIntervals), 1);
  const int L = P / nint;
  VariogramIntervals intervals;
  intervals.count.resize(1, nint, 0);
  intervals.mean_distance.resize(1, nint, 0.0);
  intervals.data_variance.resize(1, nint, 0.0);
  for (int m = 1; m <= nint; ++m) {
    const int first = (m - 1) * L + 1;
    const int last = m == nint ? P : m * L;
    double sum_distance = 0.0, sum_squares = 0.0;
    for (int k = first; k <= last; ++k) {
      sum_distance = sum_distance + pairs.distance(k);
      sum_squares = sum_squares + pairs.squared_difference(k);
    }
    const int count = last - first + 1;
    intervals.count(m) = count;
    intervals.mean_distance(m) = sum_distance / static_cast<double>(count);
    intervals.data_variance(m) = sum_squares / static_cast<double>(count);
    recordio::write(kConsole, kIntervalRecord, intervals.data_variance(m),
                    intervals.mean_distance(m), count);
  }
  return intervals;
}

void list_intervals(const VariogramIntervals& intervals) {
  recordio::write_free(kConsole, " ");
  recordio::write_free(kConsole,
                       "Data number, average distance and data variance in each interval are:");
  const int nint = intervals.nint();
  for (int m = 1; m <= nint; ++m) {
    recordio::write_free(kConsole, intervals.count(m), intervals.mean_distance(m),
                         intervals.data_variance(m));
    // No pause follows the last interval: 46 intervals wait once, after the 23rd.
    if (m % kIntervalsPerPage == 0 && m < nint) wait_for_return();
  }
}

VariogramFit fit_variogram(const RainGauges& gauges, GaugePairs& pairs,
                           double variogram_parameter) {
  // Refilled on every call because the sort has reordered the arrays from the previous one.
  build_gauge_pairs(gauges, pairs);
  sort_pairs_by_distance(pairs);
  const VariogramIntervals intervals = group_pairs_into_intervals(pairs);
  list_intervals(intervals);
  const NewtonOutcome outcome = fit_until_success(intervals, variogram_parameter);
  report_fitted_variances(intervals, outcome.C, outcome.Alpha);
  const double sigma = report_spread_of_totals(gauges);
  return {outcome.C, outcome.Alpha, sigma};
}

}  // namespace sheetflow
