// The forcing's plan: the domain cells in storage order, and the cells that can take an inflow
// when no rain field covers the grid.
#include "sheetflow/run/forcing_plan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace sheetflow {
namespace {

// The cells of the column runs, row by row and left to right, as spans of side-by-side cells.
// The spans hold exactly the cells the column runs hold, so any update where each cell stands
// alone gives the same values in either order; they are worth having because the arrays are
// stored row by row. A cell in two runs would be updated twice by the column runs and once
// here, and a run outside the cell arrays cannot be marked: both give no spans.
std::vector<RowSpan> storage_order_rows(const RunControl& rc, const ModelArrays& a) {
  const Grid2<double>& cells = a.lateral_inflow;
  const int i0 = cells.lo1(), i1 = cells.hi1(), j0 = cells.lo2(), j1 = cells.hi2();
  if (i1 < i0 || j1 < j0) return {};
  const std::size_t width = static_cast<std::size_t>(i1 - i0 + 1);
  auto at = [&](int I, int J) {
    return static_cast<std::size_t>(J - j0) * width + static_cast<std::size_t>(I - i0);
  };
  std::vector<bool> in_domain(width * static_cast<std::size_t>(j1 - j0 + 1), false);
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int I = a.NDY(k), first = a.NDYY(k, 1), last = a.NDYY(k, 2);
    if (first > last) continue;
    if (I < i0 || I > i1 || first < j0 || last > j1) return {};
    for (int J = first; J <= last; ++J) {
      if (in_domain[at(I, J)]) return {};
      in_domain[at(I, J)] = true;
    }
  }
  std::vector<RowSpan> rows;
  for (int J = j0; J <= j1; ++J) {
    for (int I = i0; I <= i1; ++I) {
      if (!in_domain[at(I, J)]) continue;
      const int first = I;
      while (I < i1 && in_domain[at(I + 1, J)]) ++I;
      rows.push_back({J, first, I});
    }
  }
  return rows;
}

// The visits of the column-run order (run by run, rows upward) that land on a point source
// or a pump cell, each cell as often as the runs visit it.
std::vector<CellVisit> source_and_pump_visits(const RunControl& rc, const ModelArrays& a) {
  std::vector<CellVisit> cells;
  if (rc.rain_mode == 0 && rc.source_switch != 0) {
    for (int s = 1; s <= rc.station_flag; ++s) cells.push_back({a.ireg(1, s), a.ireg(2, s)});
  }
  for (int p = 1; p <= rc.pump_flag; ++p) cells.push_back({a.npum(p, 1), a.npum(p, 2)});
  auto before = [](const CellVisit& l, const CellVisit& r) {
    return std::tie(l.I, l.J) < std::tie(r.I, r.J);
  };
  auto same = [](const CellVisit& l, const CellVisit& r) { return l.I == r.I && l.J == r.J; };
  std::sort(cells.begin(), cells.end(), before);
  cells.erase(std::unique(cells.begin(), cells.end(), same), cells.end());

  std::vector<CellVisit> visits;
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int I = a.NDY(k), last = a.NDYY(k, 2);
    auto c = std::lower_bound(cells.begin(), cells.end(), CellVisit{I, a.NDYY(k, 1)}, before);
    for (; c != cells.end() && c->I == I && c->J <= last; ++c) visits.push_back(*c);
  }
  return visits;
}

}  // namespace

ForcingPlan plan_forcing(const Model& model) {
  const RunControl& rc = model.rc;
  ForcingPlan plan;
  plan.rows = storage_order_rows(rc, model.a);
  // A rain field writes every cell. Otherwise only sources and pumps write an inflow, and
  // the cells left at +0 add A x (+-0) to the rate sum, which changes nothing while A is
  // finite (see inflow_rate_sum in the forcing).
  const bool rain_field = rc.rain_mode >= 1 && rc.rain_mode <= 4;
  plan.sparse_inflow = !rain_field && std::isfinite(rc.cell_dx * rc.cell_dy);
  if (plan.sparse_inflow) plan.inflow_visits = source_and_pump_visits(rc, model.a);
  // Pumps take an inflow that depends on the depth of their cell.
  plan.rain_sum_reusable = rain_field && rc.pump_flag <= 0;
  return plan;
}

}  // namespace sheetflow
