// Time-series forcing of one step, in this order: dike values, lateral inflow from point
// sources or rainfall, pumps, then the running inflow volumes.
#include "sheetflow/run/forcing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "sheetflow/run/domain_cells_in_order.h"
#include "sheetflow/run/pumps.h"
#include "sheetflow/run/series_interpolation.h"
#include "sheetflow/run/step_times.h"
#include "sheetflow/solver/column_blocks.h"

namespace sheetflow {
namespace {

// Series rates are millimetres per hour; dividing by this gives metres per second.
constexpr double kMillimetresPerHourToMetresPerSecond = 3600000.0;

// A station series value; a time index outside 0 .. NT (before the first value or past the
// last) or a station outside the series table has no value there and contributes 0.
double station_rate(const Grid2<double>& series, int t, int s) {
  if (t < series.lo1() || t > series.hi1() || s < series.lo2() || s > series.hi2()) return 0.0;
  return series(t, s);
}

double gridded_rate(const Grid3<double>& rain_grid, int I, int J, int t) {
  if (t < rain_grid.lo3() || t > rain_grid.hi3()) return 0.0;
  return rain_grid(I, J, t);
}

double positive_part(double v) { return v > 0.0 ? v : 0.0; }

// Visits every domain cell once, for updates where each cell stands alone: in storage order
// along the plan's row spans when it has them, else the cells of neighbouring column runs
// row by row. Sums keep for_each_domain_cell and its order.
template <class Visit>
void update_domain_cells(const Model& model, const ForcingPlan& plan, int threads, Visit visit) {
  if (!plan.rows.empty()) {
    const RowSpan* rows = plan.rows.data();
    const int count = static_cast<int>(plan.rows.size());
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int r = 0; r < count; ++r) {
      const RowSpan row = rows[r];
      for (int I = row.first; I <= row.last; ++I) visit(I, row.J);
    }
    return;
  }
  const ModelArrays& a = model.a;
#pragma omp parallel num_threads(threads)
  solver_detail::visit_column_blocks<1>(
      model.rc.NDY1, [&](int k) { return a.NDYY(k, 1); }, [&](int k) { return a.NDYY(k, 2); },
      [&](int k, int J, int) { visit(a.NDY(k), J); });
}

// Dike values of the step from the break hydrographs: the y sweep takes the mean over the
// whole step, the x sweep the mean over its first half. Negative values count as 0.
void set_dike_values(Model& model, const StepTimes& times) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double t_half = times.half / rc.series_time_divisor;
  const double t_prev = times.prev / rc.series_time_divisor;
  const double t_now = times.now / rc.series_time_divisor;
  const int m = rc.interpolation_order;

  for (int d = 1; d <= rc.dike_flag; ++d) {
    const int n = a.dike_series_length(d) - 1;
    if (n > a.dike_series_time.hi1()) {
      const std::string& name = a.dike_name(d);
      throw recordio::FatalError(
          "break file " + recordio::show_name(name.substr(0, name.find_last_not_of(' ') + 1)) +
          ": series of " + std::to_string(n + 1) + " points exceeds the " +
          std::to_string(a.dike_series_time.hi1() + 1) + " values of a series");
    }
    const auto X = a.dike_series_time.row(d, 0, n);
    const auto Y = a.dike_series_value.row(d, 0, n);
    double v_half = interpolate_series(X, Y, t_half, m);
    double v_prev = interpolate_series(X, Y, t_prev, m);
    double v_now = interpolate_series(X, Y, t_now, m);
    if (v_half <= 0.0) v_half = 0.0;
    if (v_prev <= 0.0) v_prev = 0.0;
    if (v_now <= 0.0) v_now = 0.0;
    a.dike_value_y(d) = (v_now + v_prev) * 0.5;
    a.dike_value_x(d) = (v_half + v_prev) * 0.5;
  }
}

// Point inflows: each station's series enters at its own cell as the mean of the step's
// two series values.
void add_point_inflows(Model& model, int i_prev, int i_now) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double dt = rc.time_step;
  const double rf = rc.rain_factor;
  constexpr double c = kMillimetresPerHourToMetresPerSecond;
  for (int s = 1; s <= rc.station_flag; ++s) {
    const int I = a.ireg(1, s);
    const int J = a.ireg(2, s);
    const double q = (rf * station_rate(a.station_series, i_now, s) / c +
                      rf * station_rate(a.station_series, i_prev, s) / c) *
                     0.5;
    a.rain_total(I, J) += q * 1000.0 * dt;
    a.lateral_inflow(I, J) += q;
  }
}

// Gridded rainfall: half of each of the step's two series values; a negative value lowers
// the rain total but adds no inflow. The first pass uses the start index, the second the
// end index.
void add_gridded_rain(Model& model, const ForcingPlan& plan, int i_prev, int i_now,
                      int threads) {
  const double dt = model.rc.time_step;
  const double rf = model.rc.rain_factor;
  constexpr double c = kMillimetresPerHourToMetresPerSecond;
  ModelArrays& a = model.a;
  for (const int t : {i_prev, i_now}) {
    update_domain_cells(model, plan, threads, [&](int I, int J) {
      const double r = rf * gridded_rate(a.rain_grid, I, J, t) / c;
      a.rain_total(I, J) += r * 0.5 * 1000.0 * dt;
      a.lateral_inflow(I, J) += positive_part(r) * 0.5;
    });
  }
}

// The domain cells as pieces of rows: visit(J, first, last) for the plan's row spans, else
// for each cell of the column runs alone, shared out as update_domain_cells shares them.
template <class Visit>
void update_domain_spans(const Model& model, const ForcingPlan& plan, int threads, Visit visit) {
  if (!plan.rows.empty()) {
    const RowSpan* rows = plan.rows.data();
    const int count = static_cast<int>(plan.rows.size());
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int r = 0; r < count; ++r) visit(rows[r].J, rows[r].first, rows[r].last);
    return;
  }
  update_domain_cells(model, plan, threads, [&](int I, int J) { visit(J, I, I); });
}

// Whether two tables of station rain give every cell the same bits.
bool same_station_rain(const std::vector<StationRainStep>& l,
                       const std::vector<StationRainStep>& r) {
  return std::equal(l.begin(), l.end(), r.begin(), r.end(),
                    [](const StationRainStep& x, const StationRainStep& y) {
                      return std::bit_cast<std::uint64_t>(x.total) ==
                                 std::bit_cast<std::uint64_t>(y.total) &&
                             std::bit_cast<std::uint64_t>(x.inflow) ==
                                 std::bit_cast<std::uint64_t>(y.inflow);
                    });
}

// Adds to every domain cell's rain total its station's total of `owed`, `times` times, one
// addition after the other as that many steps add it; then, with a `step` table, that step's
// total, and sets the cell's inflow to the step's share added to the cleared inflow. The
// cells of a row are taken 64 at a time, so that the repeated additions run across cells.
void add_station_rain(Model& model, const ForcingPlan& plan, int threads,
                      const std::vector<StationRainStep>& owed, int times,
                      const std::vector<StationRainStep>* step) {
  ModelArrays& a = model.a;
  const int s0 = a.station_series.lo2(), s1 = a.station_series.hi2();
  const std::size_t outside = static_cast<std::size_t>(s1 - s0 + 1);
  const auto index = [&](int s) {
    return s >= s0 && s <= s1 ? static_cast<std::size_t>(s - s0) : outside;
  };
  constexpr int kChunk = 64;
  update_domain_spans(model, plan, threads, [&](int J, int first, int last) {
    for (int I0 = first; I0 <= last; I0 += kChunk) {
      const int n = std::min(kChunk, last - I0 + 1);
      double total[kChunk], add[kChunk];
      for (int i = 0; i < n; ++i) {
        total[i] = a.rain_total(I0 + i, J);
        add[i] = times > 0 ? owed[index(a.cell_station(I0 + i, J))].total : 0.0;
      }
      for (int m = 0; m < times; ++m) {
        for (int i = 0; i < n; ++i) total[i] += add[i];
      }
      for (int i = 0; i < n; ++i) {
        const int I = I0 + i;
        if (step != nullptr) {
          const StationRainStep& rain = (*step)[index(a.cell_station(I, J))];
          total[i] += rain.total;
          a.lateral_inflow(I, J) = 0.0 + rain.inflow;
        }
        a.rain_total(I, J) = total[i];
      }
    }
  });
}

// Station rainfall: every cell takes the series of its nearest station, as the mean of the
// step's two values (the rain total adds the two halves together). The two amounts depend on
// the station alone, so they are worked out once per station: `per_station` holds them for
// the stations of the series table and, last, for a station outside it, which has no rain.
// Every domain cell's inflow is set to its station's share added to the cleared inflow, in
// the same pass. Under rain_sum_reusable a step whose amounts are those the cells already
// hold leaves the cells alone and owes them its rain totals (see ForcingPlan::owed_steps).
void set_station_rain(Model& model, ForcingPlan& plan, int i_prev, int i_now, int threads,
                      std::vector<StationRainStep>& per_station) {
  const double dt = model.rc.time_step;
  const double rf = model.rc.rain_factor;
  constexpr double c = kMillimetresPerHourToMetresPerSecond;
  ModelArrays& a = model.a;
  const int s0 = a.station_series.lo2(), s1 = a.station_series.hi2();
  const int outside = s1 - s0 + 1;
  per_station.resize(static_cast<std::size_t>(outside) + 1);
  for (int s = s0; s <= s1 + 1; ++s) {
    // s1 + 1 lies outside the table: station_rate gives it no rain, as any outside station.
    const double av = rf * station_rate(a.station_series, i_now, s) / c;
    const double bv = rf * station_rate(a.station_series, i_prev, s) / c;
    const double a_term = av * 0.5 * 1000.0 * dt;
    const double b_term = bv * 0.5 * 1000.0 * dt;
    per_station[static_cast<std::size_t>(s - s0)] = {a_term + b_term,
                                                     (positive_part(av) + positive_part(bv)) * 0.5};
  }
  if (plan.rain_sum_reusable && plan.cells_hold_rain &&
      same_station_rain(per_station, plan.cells_rain)) {
    ++plan.owed_steps;
    return;
  }
  add_station_rain(model, plan, threads, plan.cells_rain, plan.owed_steps, &per_station);
  plan.owed_steps = 0;
  plan.cells_hold_rain = plan.rain_sum_reusable;
  if (plan.cells_hold_rain) plan.cells_rain = per_station;
}

// Sets every domain cell's inflow to +0. Under a sparse plan, once that has been done, only
// the source and pump cells can have been written since, so clearing those is enough.
void clear_inflows(Model& model, ForcingPlan& plan, int threads) {
  ModelArrays& a = model.a;
  if (plan.sparse_inflow && plan.rest_cleared) {
    for (const CellVisit& c : plan.inflow_visits) a.lateral_inflow(c.I, c.J) = 0.0;
    return;
  }
  update_domain_cells(model, plan, threads, [&](int I, int J) { a.lateral_inflow(I, J) = 0.0; });
  plan.rest_cleared = plan.sparse_inflow;
}

// The inflow rate over the domain: A x inflow added cell by cell in the column-run order
// (the total is printed, so the order is fixed).
//
// Under a sparse plan every other domain cell holds +0, and its term A x (+0) is +0 or -0
// (A finite, checked by the plan). Adding +-0 to a running total t gives t again, bit for
// bit, unless t is -0 and the term +0. The total starts at +0, and under rounding to nearest
// a sum is -0 only when both terms are -0 (x + (-x) gives +0), so it never becomes -0: the
// zero terms can be left out, and the source and pump visits added in the same relative
// order give every partial total, and so the result, with the same bits.
double inflow_rate_sum(const Model& model, ForcingPlan& plan) {
  const ModelArrays& a = model.a;
  const double A = model.rc.cell_dx * model.rc.cell_dy;
  double total = 0.0;
  if (plan.sparse_inflow && plan.rest_cleared) {
    for (const CellVisit& c : plan.inflow_visits) total += A * a.lateral_inflow(c.I, c.J);
    return total;
  }
  for_each_domain_cell_in_order(
      model, [&](int I, int J) { return a.lateral_inflow(I, J); },
      [&](int, int, double inflow) { total += A * inflow; }, plan.rate_sum_scratch);
  return total;
}

// What the step's rain gives every domain cell's inflow, as bits: station rain sets each cell
// to its station's inflow; gridded rain clears each cell and adds the values of the two
// series indices, scaled by the rain factor, of a rain field that stays as the set-up left it.
void rain_of_step(const Model& model, int i_prev, int i_now, std::vector<std::uint64_t>& rain) {
  rain.clear();
  const int mode = model.rc.rain_mode;
  if (mode == 1 || mode == 3) {
    for (const StationRainStep& s : model.driver.station_rain) {
      rain.push_back(std::bit_cast<std::uint64_t>(s.inflow));
    }
    return;
  }
  rain.push_back(static_cast<std::uint32_t>(i_prev));
  rain.push_back(static_cast<std::uint32_t>(i_now));
  rain.push_back(std::bit_cast<std::uint64_t>(model.rc.rain_factor));
}

// The inflow-rate sum, taken from the step before when its rain gave every cell the same
// inflow (see rain_sum_reusable), else added up.
double step_inflow_rate(const Model& model, ForcingPlan& plan, int i_prev, int i_now) {
  if (!plan.rain_sum_reusable) return inflow_rate_sum(model, plan);
  rain_of_step(model, i_prev, i_now, plan.step_rain);
  if (plan.rain_sum_known && plan.step_rain == plan.summed_rain) return plan.rain_sum;
  plan.rain_sum = inflow_rate_sum(model, plan);
  plan.rain_sum_known = true;
  plan.summed_rain.swap(plan.step_rain);
  return plan.rain_sum;
}

}  // namespace

void apply_forcing(Model& model, int threads) {
  ForcingPlan plan = plan_forcing(model);
  apply_forcing(model, threads, plan);
}

void settle_rain_totals(Model& model, ForcingPlan& plan, int threads) {
  if (plan.owed_steps == 0) return;
  add_station_rain(model, plan, threads, plan.cells_rain, plan.owed_steps, nullptr);
  plan.owed_steps = 0;
}

void apply_forcing(Model& model, int threads, ForcingPlan& plan) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  DriverState& driver = model.driver;
  const double dt = rc.time_step;
  const StepTimes times = compute_step_times(rc, driver.step, driver.initial_time_step);

  set_dike_values(model, times);
  driver.inflow_rate_total = 0.0;

  // The series are step functions of the index: whole time units since the series start.
  const int i_prev = truncate_to_int(rc.series_index_scale * times.prev / rc.seconds_per_time_unit);
  const int i_now = truncate_to_int(rc.series_index_scale * times.now / rc.seconds_per_time_unit);

  // Station rain clears the inflows in its own pass over the cells.
  const bool station_rain = rc.rain_mode == 1 || rc.rain_mode == 3;
  if (!station_rain) clear_inflows(model, plan, threads);
  if (rc.rain_mode == 0 && rc.source_switch != 0) add_point_inflows(model, i_prev, i_now);
  if (rc.rain_mode == 2 || rc.rain_mode == 4) add_gridded_rain(model, plan, i_prev, i_now, threads);
  if (station_rain) set_station_rain(model, plan, i_prev, i_now, threads, driver.station_rain);
  run_pumps(model, times);

  driver.inflow_rate_total = step_inflow_rate(model, plan, i_prev, i_now);

  // Break inflow of the step: faces x face width x mean dike value x time x coefficient.
  const double half_width = std::fabs(rc.cell_dx + rc.cell_dy) * 0.5;
  for (int d = 1; d <= rc.dike_flag; ++d) {
    driver.inflow_volume += a.dike_table(d, 3) * half_width *
                            (a.dike_value_x(d) + a.dike_value_y(d)) * (dt * 0.5) *
                            rc.dike_coefficient;
  }
  driver.inflow_volume += dt * driver.inflow_rate_total;
}

}  // namespace sheetflow
