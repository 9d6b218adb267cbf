#include "sheetflow/solver/resting_ground.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/sweep_context.h"
#include "sheetflow/solver/sweep_workspace.h"

namespace sheetflow {

void forget_resting_ground(SweepWorkspace& tables) { tables.resting.known = false; }

namespace solver_detail {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Whether cell n = (i, j) is at rest (see resting_ground.h). Its west and south faces are the
// slots of its west and south neighbours, which the first column and row do not have.
bool at_rest(const SweepContext& c, const double* h_start, std::ptrdiff_t n, int i, int j) {
  const CellSlots& a = c.cells;
  const CellOpenFractions& o = a.open[n];
  if (!o.may_rest) return false;
  const double h = a.h[n];
  if (std::signbit(h) || !(h <= c.rest_limit)) return false;
  // h_start is depth_at_entry where the sweeps copy the entry depths, else h itself. The D of
  // a cell in no run is never read.
  if ((!o.in_no_run && bits(a.D[n]) != bits(h)) || bits(h_start[n]) != bits(h)) return false;
  if ((bits(a.U[n]) | bits(a.V[n])) != 0) return false;
  if (i > 0 && bits(a.U[n - 1]) != 0) return false;
  return j == 0 || bits(a.V[n - a.row]) == 0;
}

// Whether any of the cells r[i0 .. i0 + n - 1] has a lateral inflow that is not zero (or is
// NaN). Sixteen cells are looked at together, so that an all-dry row costs a few vector
// compares.
constexpr int kChunk = 16;

bool any_inflow(const double* r, int i0, int n) {
  bool any = false;
  if (n == kChunk) {
    for (int k = 0; k < kChunk; ++k) any |= r[i0 + k] != 0.0;
  } else {
    for (int k = 0; k < n; ++k) any |= r[i0 + k] != 0.0;
  }
  return any;
}

// The first cell from `from` to `to` with a lateral inflow, or to + 1 for none.
int first_inflow(const double* r, int from, int to) {
  for (int i0 = from; i0 <= to; i0 += kChunk) {
    const int n = std::min(kChunk, to - i0 + 1);
    if (!any_inflow(r, i0, n)) continue;
    for (int k = 0; k < n; ++k) {
      if (r[i0 + k] != 0.0) return i0 + k;
    }
  }
  return to + 1;
}

// The last cell from `from` to `to` with a lateral inflow, or from - 1 for none.
int last_inflow(const double* r, int from, int to) {
  for (int i1 = to; i1 >= from; i1 -= kChunk) {
    const int n = std::min(kChunk, i1 - from + 1);
    if (!any_inflow(r, i1 - n + 1, n)) continue;
    for (int k = 0; k < n; ++k) {
      if (r[i1 - k] != 0.0) return i1 - k;
    }
  }
  return from - 1;
}

// The cells with a lateral inflow of a row of `count` cells whose cells not at rest span
// `restless`, as far as the sweep needs them: the first inflow cell exactly when it lies at or
// before restless.from + 2, else a cell after that; the last exactly when it lies at or after
// restless.to - 2, else a cell before that. Only the ends of the row are then looked at. What
// the sweep asks of the span gives the same answers as with the exact span: the cells that are
// not quiet span min(from, restless.from) .. max(to, restless.to), and the test for a row
// under inflow in record_cells_at_rest compares the span with a visited span that reaches at
// least one cell beyond restless on each side (or the end of the row).
Span inflow_span(const double* r, int count, Span restless) {
  if (restless.from > restless.to) {
    const int first = first_inflow(r, 0, count - 1);
    return {first, first >= count ? -1 : last_inflow(r, first, count - 1)};
  }
  const int first = first_inflow(r, 0, std::min(restless.from + 2, count - 1));
  const int last = last_inflow(r, std::max(restless.to - 2, 0), count - 1);
  return {first, last};
}

bool empty(Span s) { return s.from > s.to; }

}  // namespace

void size_resting_ground(RestingGround& g, int columns, int rows) {
  g.known = false;
  for (auto* v : {&g.not_at_rest_from, &g.not_at_rest_to, &g.inflow_from, &g.inflow_to,
                  &g.loud_from, &g.loud_to, &g.row_from, &g.row_to}) {
    v->assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
  }
  for (auto* v : {&g.column_from, &g.column_to}) {
    v->assign(static_cast<std::size_t>(std::max(columns, 0)), 0);
  }
}

double rest_depth_limit(double theta, double minimum_depth, double tau, double dx, double dy) {
  const bool usable = theta >= 0.0 && theta <= 1.0 && std::isfinite(minimum_depth) &&
                      minimum_depth >= 0.0 && std::isfinite(tau) && std::isfinite(dx) &&
                      std::isfinite(dy) && dx != 0.0 && dy != 0.0;
  if (!usable) return -1.0;
  // The face depth of two equal depths may round above them; a few steps down reach a depth
  // whose face depth does not.
  double x = minimum_depth;
  for (int step = 0; step < 64; ++step) {
    if (face_depth(theta, x, x) <= minimum_depth) return x;
    x = std::nextafter(x, 0.0);
  }
  return -1.0;
}

void find_cells_to_visit(SweepContext& c) {
  RestingGround& g = c.resting;
  const int rows = c.array_rows, columns = c.array_columns;
  if (!c.skips_resting_ground) {
#pragma omp for schedule(static) nowait
    for (int j = 0; j < rows; ++j) {
      g.row_from[j] = 0;
      g.row_to[j] = columns - 1;
    }
#pragma omp for schedule(static)
    for (int i = 0; i < columns; ++i) {
      g.column_from[i] = 0;
      g.column_to[i] = rows - 1;
    }
    return;
  }
  // The cells that are not quiet: not at rest, or with a lateral inflow.
#pragma omp for schedule(static)
  for (int j = 0; j < rows; ++j) {
    const Span inflow = inflow_span(c.cells.r + j * c.cells.row, columns,
                                    {g.not_at_rest_from[j], g.not_at_rest_to[j]});
    g.inflow_from[j] = inflow.from;
    g.inflow_to[j] = inflow.to;
    g.loud_from[j] = std::min(inflow.from, g.not_at_rest_from[j]);
    g.loud_to[j] = std::max(inflow.to, g.not_at_rest_to[j]);
  }
  // Per row, the cells within one cell of a loud cell of the row or the rows either side.
#pragma omp for schedule(static)
  for (int j = 0; j < rows; ++j) {
    Span hull{columns, -1};
    for (int k = std::max(j - 1, 0); k <= std::min(j + 1, rows - 1); ++k) {
      if (g.loud_from[k] > g.loud_to[k]) continue;
      hull = {std::min(hull.from, g.loud_from[k] - 1), std::max(hull.to, g.loud_to[k] + 1)};
    }
    if (empty(hull)) {
      g.row_from[j] = columns;
      g.row_to[j] = -1;
      continue;
    }
    g.row_from[j] = std::max(hull.from, 0);
    g.row_to[j] = std::min(hull.to, columns - 1);
  }
  // Per column, the rows whose spans reach it, worked out for a stretch of columns at a time.
  constexpr int kStretch = 64;
  const int stretches = (columns + kStretch - 1) / kStretch;
#pragma omp for schedule(static)
  for (int b = 0; b < stretches; ++b) {
    const int i0 = b * kStretch, i1 = std::min(columns - 1, i0 + kStretch - 1);
    for (int i = i0; i <= i1; ++i) {
      g.column_from[i] = rows;
      g.column_to[i] = -1;
    }
    // The first row reaching each column, from the south, and the last, from the north; each
    // search ends once every column of the stretch is found.
    int missing = i1 - i0 + 1;
    for (int j = 0; j < rows && missing > 0; ++j) {
      const int from = std::max(g.row_from[j], i0), to = std::min(g.row_to[j], i1);
      for (int i = from; i <= to; ++i) {
        if (g.column_from[i] != rows) continue;
        g.column_from[i] = j;
        --missing;
      }
    }
    missing = i1 - i0 + 1;
    for (int j = rows - 1; j >= 0 && missing > 0; --j) {
      const int from = std::max(g.row_from[j], i0), to = std::min(g.row_to[j], i1);
      for (int i = from; i <= to; ++i) {
        if (g.column_to[i] != -1) continue;
        g.column_to[i] = j;
        --missing;
      }
    }
  }
}

void record_cells_at_rest(SweepContext& c, const Grid2<double>& start_depths) {
  RestingGround& g = c.resting;
  // What this records is read by the next sweep, after the barrier that ends this one.
  if (!c.ws.skip_resting_ground || c.rest_limit < 0.0) {
#pragma omp single nowait
    g.known = false;
    return;
  }
  // Cells outside the spans visited kept their bits and were at rest; the spans visited hold
  // every cell that was not.
#pragma omp for schedule(static) nowait
  for (int j = 0; j < c.array_rows; ++j) {
    // A long row that takes inflow over all the cells visited but the margins (as under rain)
    // is taken as not at rest without looking: the next sweep visits it all again.
    constexpr int kLongRow = 32;
    if (c.skips_resting_ground && g.row_to[j] - g.row_from[j] >= kLongRow &&
        g.inflow_from[j] <= g.row_from[j] + 2 && g.inflow_to[j] >= g.row_to[j] - 2) {
      g.not_at_rest_from[j] = g.row_from[j];
      g.not_at_rest_to[j] = g.row_to[j];
      continue;
    }
    // The span runs from the first cell not at rest to the last: each is looked for from its
    // own end of the cells visited, and the cells between are not looked at.
    const std::ptrdiff_t n0 = j * c.cells.row;
    const double* h_start = start_depths.data();
    int first = g.row_from[j];
    const int to = g.row_to[j];
    while (first <= to && at_rest(c, h_start, n0 + first, first, j)) ++first;
    if (first > to) {
      g.not_at_rest_from[j] = c.array_columns;
      g.not_at_rest_to[j] = -1;
      continue;
    }
    int last = to;
    while (last > first && at_rest(c, h_start, n0 + last, last, j)) --last;
    g.not_at_rest_from[j] = first;
    g.not_at_rest_to[j] = last;
  }
#pragma omp single nowait
  {
    g.known = true;
    g.limit = c.rest_limit;
  }
}

}  // namespace solver_detail
}  // namespace sheetflow
