#include "sheetflow/run/boundary_flows.h"

#include <algorithm>
#include <cmath>

namespace sheetflow {
namespace {

using recordio::Grid2;

enum SideIndex { kWest = 0, kEast = 1, kSouth = 2, kNorth = 3 };
constexpr int kDi[4] = {-1, 1, 0, 0};
constexpr int kDj[4] = {0, 0, -1, 1};
constexpr int kOpposite[4] = {kEast, kWest, kNorth, kSouth};

// Where each cell stands in the runs: bit 0 in a row run, then first and last of its row run,
// first and last of its column run.
enum Place : std::uint8_t {
  kInRowRun = 1,
  kFirstInRow = 2,
  kLastInRow = 4,
  kFirstInColumn = 8,
  kLastInColumn = 16
};

bool inside(const Grid2<std::uint8_t>& g, int i, int j) {
  return i >= g.lo1() && i <= g.hi1() && j >= g.lo2() && j <= g.hi2();
}

Grid2<std::uint8_t> run_places(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const Grid2<double>& shape = a.cover;
  Grid2<std::uint8_t> place(shape.lo1(), shape.hi1(), shape.lo2(), shape.hi2(), 0);
  for (int k = 1; k <= rc.NDX1; ++k) {
    const int j = a.NDX(k);
    for (int i = a.NDXX(k, 1); i <= a.NDXX(k, 2); ++i) {
      if (inside(place, i, j)) place(i, j) |= kInRowRun;
    }
    if (inside(place, a.NDXX(k, 1), j)) place(a.NDXX(k, 1), j) |= kFirstInRow;
    if (inside(place, a.NDXX(k, 2), j)) place(a.NDXX(k, 2), j) |= kLastInRow;
  }
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int i = a.NDY(k);
    if (inside(place, i, a.NDYY(k, 1))) place(i, a.NDYY(k, 1)) |= kFirstInColumn;
    if (inside(place, i, a.NDYY(k, 2))) place(i, a.NDYY(k, 2)) |= kLastInColumn;
  }
  return place;
}

// The sides towards which cell (i, j) receives flow into its own open fraction: at the ends
// of its runs and at the margin of the array.
std::uint8_t own_sides(const Grid2<std::uint8_t>& place, int i, int j) {
  const std::uint8_t p = place(i, j);
  std::uint8_t own = 0;
  if ((p & kFirstInRow) != 0 || i == place.lo1()) own |= 1u << kWest;
  if ((p & kLastInRow) != 0 || i == place.hi1()) own |= 1u << kEast;
  if ((p & kFirstInColumn) != 0 || j == place.lo2()) own |= 1u << kSouth;
  if ((p & kLastInColumn) != 0 || j == place.hi2()) own |= 1u << kNorth;
  return own;
}

// The cells that hold break records get bit 32 in `place`.
constexpr std::uint8_t kBreakCell = 32;

void mark_break_cells(const Model& model, Grid2<std::uint8_t>& place) {
  for (int k = 1; k <= model.rc.dike_flag; ++k) {
    const int i = model.a.dike_table(k, 1), j = model.a.dike_table(k, 2);
    if (inside(place, i, j)) place(i, j) |= kBreakCell;
  }
}

// Break inflow of cell (i, j) per side, summed over its records in ascending order as the
// sweeps sum them; a side whose sum is not 0 takes it in place of its face flux.
void break_sums(const Model& model, const recordio::Array1<double>& dike_value, int i, int j,
                double sqrt_p, double sums[4]) {
  const RunControl& rc = model.rc;
  const Grid2<int>& table = model.a.dike_table;
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
  for (int k = 1; k <= rc.dike_flag; ++k) {
    if (table(k, 1) != i || table(k, 2) != j) continue;
    const double term = sqrt_p * rc.dike_coefficient * dike_value(k);
    const int n = std::clamp(table(k, 3), 0, 4);
    for (int f = 1; f <= n; ++f) {
      switch (table(k, 3 + f)) {
        case 1:
          west += term;
          break;
        case 2:
          south += term;
          break;
        case 3:
          east += term * rc.sign_factor;
          break;
        case 4:
          north += term * rc.sign_factor;
          break;
        default:
          break;
      }
    }
  }
  sums[kWest] = west;
  sums[kEast] = east;
  sums[kSouth] = south;
  sums[kNorth] = north;
}

}  // namespace

BoundaryFlows::BoundaryFlows(const Model& model, int threads) : threads_(std::max(threads, 1)) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  Grid2<std::uint8_t> place = run_places(model);
  mark_break_cells(model, place);
  // The final depth pass visits the cells of the row runs in run order; so does this table.
  for (int k = 1; k <= rc.NDX1; ++k) {
    const int j = a.NDX(k);
    for (int i = a.NDXX(k, 1); i <= a.NDXX(k, 2); ++i) {
      if (!inside(place, i, j)) continue;
      EdgeCell cell{i, j, 0, false, own_sides(place, i, j)};
      for (int s = 0; s < 4; ++s) {
        const int ni = i + kDi[s], nj = j + kDj[s];
        // A face whose two cells are both cells of the row runs, neither taking the flux into
        // its own open fraction there, carries one flux out of one and into the other.
        const bool shared = inside(place, ni, nj) && (place(ni, nj) & kInRowRun) != 0 &&
                            (cell.own & (1u << s)) == 0 &&
                            (own_sides(place, ni, nj) & (1u << kOpposite[s])) == 0;
        if (!shared) cell.one_sided |= static_cast<std::uint8_t>(1u << s);
      }
      cell.breaks = i >= rc.solver_index_limit && (place(i, j) & kBreakCell) != 0;
      if (cell.one_sided == 0 && !cell.breaks) continue;
      face_count_ += static_cast<std::size_t>(__builtin_popcount(cell.one_sided));
      first_crossing_.push_back(static_cast<int>(crossings_.size()));
      crossings_.resize(crossings_.size() +
                        (cell.breaks ? 4 : static_cast<std::size_t>(__builtin_popcount(cell.one_sided))));
      cells_.push_back(cell);
    }
  }
  start_depths_.assign(cells_.size() * 5, 0.0);
}

void BoundaryFlows::before_sweep(const Model& model) {
  const Grid2<double>& h = model.a.depth_after_sweep;
  const int count = static_cast<int>(cells_.size());
#pragma omp parallel for num_threads(threads_) schedule(static) if (threads_ > 1)
  for (int c = 0; c < count; ++c) {
    const EdgeCell& cell = cells_[static_cast<std::size_t>(c)];
    double* d = &start_depths_[static_cast<std::size_t>(c) * 5];
    d[0] = h(cell.I, cell.J);
    for (int s = 0; s < 4; ++s) {
      const int ni = cell.I + kDi[s], nj = cell.J + kDj[s];
      const bool in_array = ni >= h.lo1() && ni <= h.hi1() && nj >= h.lo2() && nj <= h.hi2();
      d[1 + s] = in_array ? h(ni, nj) : 0.0;
    }
  }
}

void BoundaryFlows::after_sweep(const Model& model, const recordio::Array1<double>& dike_value,
                                VolumeBalanceSums& sums) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double tau = 0.5 * rc.time_step;
  const double theta = rc.theta;
  const Grid2<double>& U = a.U.slots();
  const Grid2<double>& V = a.V.slots();
  // Face length over which a flux per unit width crosses each side.
  const double length[4] = {rc.cell_dy, rc.cell_dy, rc.cell_dx, rc.cell_dx};
  const int count = static_cast<int>(cells_.size());
#pragma omp parallel for num_threads(threads_) schedule(static) if (threads_ > 1)
  for (int c = 0; c < count; ++c) {
    const EdgeCell& cell = cells_[static_cast<std::size_t>(c)];
    const int i = cell.I, j = cell.J;
    const double* d = &start_depths_[static_cast<std::size_t>(c) * 5];
    Crossing* crossing = &crossings_[static_cast<std::size_t>(first_crossing_[c])];
    const double sqrt_p = std::sqrt(1.0 - a.cover(i, j));
    double replaced[4] = {0.0, 0.0, 0.0, 0.0};
    if (cell.breaks) break_sums(model, dike_value, i, j, sqrt_p, replaced);
    for (int s = 0; s < 4; ++s) {
      const bool positive = s == kEast || s == kNorth;
      const bool one_sided = (cell.one_sided & (1u << s)) != 0;
      if (!one_sided && !cell.breaks) continue;
      Crossing& x = *crossing++;
      x.sum = Sum::none;
      if (replaced[s] != 0.0) {
        // Inflow through the west and south faces is positive, through the others negative.
        const double in = tau * replaced[s] * length[s];
        x = {positive ? -in : in, Sum::break_m3};
        continue;
      }
      if (!one_sided) continue;
      const double h_low = positive ? d[0] : d[1 + s];
      const double h_high = positive ? d[1 + s] : d[0];
      const double hface = theta * h_low + (1.0 - theta) * h_high;
      const double v = s == kWest    ? U(i - 1, j)
                       : s == kEast  ? U(i, j)
                       : s == kSouth ? V(i, j - 1)
                                     : V(i, j);
      const bool leaves = (hface * v >= 0.0) == positive;
      double sqrt_receiving = sqrt_p;
      if (leaves && (cell.own & (1u << s)) == 0) {
        sqrt_receiving = std::sqrt(1.0 - a.cover(i + kDi[s], j + kDj[s]));
      }
      const double flux = sqrt_receiving * hface * v;
      const double out = tau * flux * length[s];
      const double leaving = positive ? out : -out;
      x = {leaving, leaving >= 0.0 ? Sum::boundary_out_m3 : Sum::boundary_in_m3};
    }
  }
  // The sums take the volumes cell by cell and side by side, the order of the table.
  for (const Crossing& x : crossings_) {
    switch (x.sum) {
      case Sum::break_m3:
        sums.break_m3 += x.volume;
        break;
      case Sum::boundary_out_m3:
        sums.boundary_out_m3 += x.volume;
        break;
      case Sum::boundary_in_m3:
        sums.boundary_in_m3 -= x.volume;
        break;
      case Sum::none:
        break;
    }
  }
}

void add_lateral_step(const Model& model, VolumeBalanceSums& sums) {
  const DriverState& driver = model.driver;
  const double pumped = driver.pumped_volume - sums.pumped_seen_m3;
  sums.pumped_seen_m3 = driver.pumped_volume;
  sums.pumped_m3 += pumped;
  // The forcing's rate is the net lateral inflow of the domain cells: rain or point inflow
  // less the pumped rate.
  const double brought = model.rc.time_step * driver.inflow_rate_total + pumped;
  if (model.rc.rain_mode == 0) {
    sums.inflow_m3 += brought;
  } else {
    sums.rain_m3 += brought;
  }
}

}  // namespace sheetflow
