#include "sheetflow/kriging/variogram_newton.h"

#include <algorithm>
#include <cmath>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "sheetflow/kriging/console_dialogue.h"

namespace sheetflow {
namespace {

// Single-precision constants of the iteration, widened.
constexpr double kObjectiveLimit = static_cast<double>(1.0e15f);
constexpr double kConvergenceLimit = static_cast<double>(1.0e-5f);
constexpr int kMaxIterations = 40;

// Starting C: geometric mean of the data variances of intervals M0 .. nint, M0 = nint / 2
// (at least 1), formed as a running product of the variances raised to 1 / (nint - M0 + 1).
double starting_variance(const VariogramIntervals& intervals) {
  const int nint = intervals.nint();
  const int M0 = std::max(nint / 2, 1);
  const double exponent = 1.0 / static_cast<double>(nint - M0 + 1);
  double C = 1.0;
  for (int m = M0; m <= nint; ++m) C = C * std::pow(intervals.data_variance(m), exponent);
  return C;
}

// |delta / new| when |new| >= 1.0e-5, else |delta|.
double change_ratio(double delta, double new_value) {
  if (std::fabs(new_value) >= 1.0e-5) return std::fabs(delta / new_value);
  return std::fabs(delta);
}

}  // namespace

NewtonObjective evaluate_objective(double C, double Alpha, const VariogramIntervals& intervals) {
  NewtonObjective obj;
  double sum_e2 = 0.0, sum_q = 0.0, sum_e2h = 0.0, sum_qh = 0.0;
  double sum_re = 0.0, sum_reh = 0.0;
  for (int m = 1; m <= intervals.nint(); ++m) {
    const double h = intervals.mean_distance(m);
    const double g = intervals.data_variance(m);
    // e = 1 - exp(-Alpha h); r = g - C e; q = g - 2 C h e (1 - e)
    const double e = 1.0 - std::exp(-Alpha * h);
    const double r = g - C * e;
    const double q = g - 2.0 * C * h * e * (1.0 - e);
    obj.value = obj.value + r * r;
    sum_re = sum_re + r * e;
    sum_reh = sum_reh + r * e * h;
    sum_e2 = sum_e2 + e * e;
    sum_q = sum_q + q;
    sum_e2h = sum_e2h + e * e * h;
    sum_qh = sum_qh + q * h;
  }
  obj.G = {sum_re, sum_reh};
  obj.M(1, 1) = -sum_e2;
  obj.M(1, 2) = sum_q;
  obj.M(2, 1) = -sum_e2h;
  obj.M(2, 2) = sum_qh;
  return obj;
}

std::array<double, 2> solve_newton_step(SquareMatrix M, const std::array<double, 2>& G) {
  invert_full_pivoting(M, 2);
  return {M(1, 1) * G[0] + M(1, 2) * G[1], M(2, 1) * G[0] + M(2, 2) * G[1]};
}

NewtonOutcome run_newton_iteration(const VariogramIntervals& intervals,
                                   double variogram_parameter) {
  double C = starting_variance(intervals);
  double Alpha = variogram_parameter;
  double previous_objective = kObjectiveLimit;
  double saved_C = C, saved_Alpha = Alpha;
  for (int it = 1; it <= kMaxIterations; ++it) {
    const NewtonObjective obj = evaluate_objective(C, Alpha, intervals);
    recordio::write_free(recordio::kConsole, "Newton iteration no.=", it,
                         "     Obj. function=", obj.value);
    if (obj.value > kObjectiveLimit) return {};
    // A growing objective: the user may end here with the values before the last step.
    if (obj.value > previous_objective && user_stops_diverging_iteration()) {
      return {true, saved_C, saved_Alpha};
    }
    previous_objective = obj.value;
    const std::array<double, 2> delta = solve_newton_step(obj.M, obj.G);
    saved_C = C;
    saved_Alpha = Alpha;
    C = C - delta[0];
    Alpha = Alpha - delta[1];
    if (std::max(change_ratio(delta[0], C), change_ratio(delta[1], Alpha)) < kConvergenceLimit) {
      return {true, C, Alpha};
    }
  }
  return {};
}

}  // namespace sheetflow
