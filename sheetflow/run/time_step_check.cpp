#include "sheetflow/run/time_step_check.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "recordio/warnings.h"
#include "sheetflow/run/domain_cells_in_order.h"
#include "sheetflow/run/step_times.h"

namespace sheetflow {
namespace {

constexpr double kGravity = 9.81;
// Cells shallower than this above minimum_depth take no part in the odd-even share: at a wet
// front the depth falls to nothing within a cell, which is no oscillation.
constexpr double kOscillationDepth = 0.01;
// Differences between neighbours well under this count for nothing in the share, so that a
// still pool with round-off noise reads as smooth.
constexpr double kDepthResolution = 0.01;
// A cell alternates when its depth lies above or below both neighbours' along a line by at
// least this (the odd-even amplitude |d2| / 4).
constexpr double kAlternationAmplitude = 0.01;

std::string figure(double value, const char* format) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A time step under `limit` / `figure` times the current one, rounded down to two
// significant digits so that the user can type it.
double shorter_step(double time_step, double figure, double limit) {
  const double exact = time_step * limit / figure;
  if (!(exact > 0.0) || !std::isfinite(exact)) return time_step;
  const double scale = std::pow(10.0, std::floor(std::log10(exact)) - 1.0);
  return std::floor(exact / scale) * scale;
}

// A time step that brings an odd-even share back under the limit. On the cases of
// docs/warnings.md the share falls about as the square root of the time step (it is the ratio
// of the time step to the square of the cell size that decides it), so the step is scaled by
// the square of limit / share.
double oscillation_free_step(double time_step, double share) {
  const double ratio = kOscillationLimit / share;
  return shorter_step(time_step, 1.0, ratio * ratio);
}

// Per line of three wet cells with values a, b, c: dl = b - a, dr = c - b, d2 = dr - dl. The
// share of the local variation in the odd-even mode is d2^2 / (2 (dl^2 + dr^2) + resolution^2):
// 1 when b lies above or below both neighbours by the same amount, 0 on a straight profile.
// Its mean over every such line of the grid is the figure: one peak (a source cell, a wall)
// moves it little, a pattern over many cells moves it far.
struct OscillationSums {
  double shares = 0.0;
  long lines = 0;
  double largest = 0.0;
  int I = 0, J = 0;
};

// The odd-even share of three values along a line (see OscillationSums).
double odd_even_share(double a, double b, double c) {
  const double left = b - a, right = c - b, second = right - left;
  return second * second /
         (2.0 * (left * left + right * right) + kDepthResolution * kDepthResolution);
}

// One line of cells (I0 + k di, J0 + k dj), k = 0 .. n - 1. A line of three wet cells counts
// with the smaller of the shares of its depths and of its water levels: a pool over uneven
// ground has alternating depths under a level surface, sheet flow over uneven ground an
// alternating surface over even depths, and neither is the pattern looked for.
template <class Depth, class Level>
void add_line(OscillationSums& sums, std::vector<unsigned char>& marked, int row_length, int I0,
              int J0, int di, int dj, int n, Depth depth, Level level) {
  for (int k = 1; k + 1 < n; ++k) {
    const int I = I0 + k * di, J = J0 + k * dj;
    const int Ia = I - di, Ja = J - dj, Ic = I + di, Jc = J + dj;
    const double a = depth(Ia, Ja), b = depth(I, J), c = depth(Ic, Jc);
    if (a <= kOscillationDepth || b <= kOscillationDepth || c <= kOscillationDepth) continue;
    const double share =
        std::fmin(odd_even_share(a, b, c), odd_even_share(level(Ia, Ja), level(I, J), level(Ic, Jc)));
    sums.shares += share;
    sums.lines += 1;
    const double left = b - a, right = c - b;
    const double amplitude = std::fabs(right - left) / 4.0;
    if (share > 0.5 && left * right < 0.0 && amplitude >= kAlternationAmplitude) {
      marked[static_cast<std::size_t>(I) + static_cast<std::size_t>(row_length) * J] = 1;
      if (amplitude > sums.largest) {
        sums.largest = amplitude;
        sums.I = I;
        sums.J = J;
      }
    }
  }
}

}  // namespace

CourantFigure largest_courant(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double dt = rc.time_step;
  const double h_min = rc.minimum_depth;
  const recordio::Grid2<double>& U = a.U.slots();
  const recordio::Grid2<double>& V = a.V.slots();
  CourantFigure best;
  // A dry cell gives NaN, which no comparison takes, as no NaN Courant number is taken.
  const auto cell_courant = [&](int I, int J) {
    const double e = a.depth_after_sweep(I, J) - h_min;
    if (!(e > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    const double c = std::sqrt(kGravity * e);
    const double u = std::fmax(std::fabs(U(I - 1, J)), std::fabs(U(I, J)));
    const double v = std::fmax(std::fabs(V(I, J - 1)), std::fabs(V(I, J)));
    return std::fmax((u + c) * dt / rc.cell_dx, (v + c) * dt / rc.cell_dy);
  };
  // The first cell in the column-run order with the largest number.
  for_each_domain_cell_in_order(model, cell_courant, [&](int I, int J, double courant) {
    if (courant > best.value) best = {courant, I, J};
  });
  return best;
}

OscillationFigure depth_oscillation(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const recordio::Grid2<double>& h = a.depth_after_sweep;
  const double h_min = rc.minimum_depth;
  const auto depth = [&](int I, int J) { return h(I, J) - h_min; };
  const auto level = [&](int I, int J) { return a.Z(I, J) + h(I, J); };
  const int row_length = h.hi1() - h.lo1() + 1;
  std::vector<unsigned char> marked(h.size(), 0);
  OscillationSums sums;
  for (int k = 1; k <= rc.NDX1; ++k) {
    const int first = a.NDXX(k, 1), last = a.NDXX(k, 2), J = a.NDX(k);
    if (first < h.lo1() || last > h.hi1() || J < h.lo2() || J > h.hi2()) continue;
    add_line(sums, marked, row_length, first, J, 1, 0, last - first + 1, depth, level);
  }
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int first = a.NDYY(k, 1), last = a.NDYY(k, 2), I = a.NDY(k);
    if (first < h.lo2() || last > h.hi2() || I < h.lo1() || I > h.hi1()) continue;
    add_line(sums, marked, row_length, I, first, 0, 1, last - first + 1, depth, level);
  }
  OscillationFigure figure;
  if (sums.lines > 0) figure.share = sums.shares / static_cast<double>(sums.lines);
  for (const unsigned char m : marked) figure.alternating_cells += m;
  figure.I = sums.I;
  figure.J = sums.J;
  figure.amplitude_m = sums.largest;
  return figure;
}

void check_time_step(Model& model, int step) {
  TimeStepFigures& t = model.records.time_step;
  const double dt = model.rc.time_step;
  const CourantFigure courant = largest_courant(model);
  const OscillationFigure oscillation = depth_oscillation(model);
  if (courant.value > t.max_courant) {
    t.max_courant = courant.value;
    t.max_courant_step = step;
    t.max_courant_I = courant.I;
    t.max_courant_J = courant.J;
  }
  if (oscillation.share > t.oscillation) {
    t.oscillation = oscillation.share;
    t.oscillation_step = step;
    t.oscillation_I = oscillation.I;
    t.oscillation_J = oscillation.J;
  }
  double suggested = t.suggested_time_step_s > 0.0 ? t.suggested_time_step_s : dt;
  if (courant.value > kCourantLimit) {
    const double shorter = shorter_step(dt, courant.value, kCourantLimit);
    if (shorter < suggested) suggested = shorter;
    if (!t.courant_warned) {
      t.courant_warned = true;
      recordio::warn("step " + std::to_string(step) + ": Courant number " +
                     figure(courant.value, "%.2f") + " at cell I = " + std::to_string(courant.I) +
                     ", J = " + std::to_string(courant.J) + " is above " +
                     figure(kCourantLimit, "%.1f") + " with a time_step of " +
                     figure(dt, "%g") + " s (record R2); a time_step of " +
                     figure(shorter, "%g") + " s keeps it under");
    }
  }
  if (oscillation.share > kOscillationLimit && oscillation.alternating_cells >= kPatternCells) {
    const double shorter = oscillation_free_step(dt, oscillation.share);
    if (shorter < suggested) suggested = shorter;
    if (!t.oscillation_warned) {
      t.oscillation_warned = true;
      recordio::warn(
          "step " + std::to_string(step) + ": the depths alternate between neighbouring cells " +
          "(odd-even share " + figure(oscillation.share, "%.2f") + ", above " +
          figure(kOscillationLimit, "%.2f") + "; " + std::to_string(oscillation.alternating_cells) +
          " cell(s), the largest by " + figure(oscillation.amplitude_m, "%.3f") +
          " m at I = " + std::to_string(oscillation.I) + ", J = " +
          std::to_string(oscillation.J) + "): the pattern comes from a time_step of " +
          figure(dt, "%g") + " s (record R2) too long for the cell size, not from the ground; " +
          "a time_step of " + figure(shorter, "%g") + " s keeps it under");
    }
  }
  t.suggested_time_step_s = suggested;
}

}  // namespace sheetflow
