/*
 * Keeps two separate accounts of the water on the grid. The printed one compares the driver's
 * inflow volume with stored_volume; the closed one sets every recorded gain and loss against
 * grid_water and keeps what is left over as a residual. start_closed_balance must run before the
 * first closed_balance, which measures stored and clipped water as changes from that starting
 * state.
 */
#include "sheetflow/run/volume_balance.h"

#include <cmath>
#include <string>

#include "recordio/output_layouts.h"
#include "recordio/recordio.h"
#include "sheetflow/run/domain_cells_in_order.h"
#include "sheetflow/run/field_overflow.h"
#include "sheetflow/units.h"

namespace sheetflow {

// Multiplies the summed depths by one mean cover of the wet cells, so it can differ from
// grid_water. Two cells 1 and 3 m above the minimum with covers 0 and 0.5, each of 100 m2, give 4
// * 100 * 0.75 = 300 m3 here, but (1 + 1.5) * 100 = 250 m3 there.
double stored_volume(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  int n = 0;
  double S = 0.0;
  double C = 0.0;
  struct DepthAndCover {
    double h, cover;
  };
  for_each_domain_cell_in_order(
      model,
      [&](int I, int J) { return DepthAndCover{a.depth_after_sweep(I, J), a.cover(I, J)}; },
      [&](int, int, const DepthAndCover& cell) {
        // A cell exactly at minimum_depth counts as dry and adds neither depth nor cover.
        if (cell.h <= h_min) return;
        n += 1;
        S += cell.h - h_min;
        C += cell.cover;
      });
  // With no wet cell the mean cover is not formed.
  if (n == 0) return S * rc.cell_dx * rc.cell_dy;
  return S * rc.cell_dx * rc.cell_dy * (1.0 - C / n);
}

GridWater grid_water(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  double above = 0.0;
  double below = 0.0;
  for_each_domain_cell_in_order(
      model,
      [&](int I, int J) { return (a.depth_after_sweep(I, J) - h_min) * (1.0 - a.cover(I, J)); },
      [&](int, int, double excess) {
        if (excess > 0.0) {
          above += excess;
        } else {
          // The excess is zero or negative here, so subtracting it builds up the shortfall as a
          // positive amount.
          below -= excess;
        }
      });
  const double area = rc.cell_dx * rc.cell_dy;
  return {above * area, below * area};
}

void start_closed_balance(Model& model) {
  VolumeBalanceSums& sums = model.records.balance;
  const GridWater water = grid_water(model);
  sums.initial_stored_m3 = water.stored_m3;
  sums.initial_clipped_m3 = water.owed_m3;
  sums.pumped_seen_m3 = model.driver.pumped_volume;
}

BalanceEntry closed_balance(const Model& model, double time_s) {
  const VolumeBalanceSums& sums = model.records.balance;
  const GridWater water = grid_water(model);
  BalanceEntry e;
  e.time_s = time_s;
  e.rain_m3 = sums.rain_m3;
  e.inflow_m3 = sums.inflow_m3;
  e.break_m3 = sums.break_m3;
  e.boundary_in_m3 = sums.boundary_in_m3;
  e.boundary_out_m3 = sums.boundary_out_m3;
  e.pumped_m3 = sums.pumped_m3;
  // Growth of the shortfall since the start counts as water gained: 2 m3 owed then and 5 m3 now
  // gives 3 m3.
  e.clipped_m3 = water.owed_m3 - sums.initial_clipped_m3;
  e.stored_m3 = water.stored_m3;
  const double in = e.rain_m3 + e.inflow_m3 + e.break_m3 + e.boundary_in_m3;
  // With 100 m3 in, 3 clipped, 20 out, 10 pumped and storage up from 50 to 120, the residual is
  // 103 - 30 - 70 = 3 m3.
  e.residual_m3 = in + e.clipped_m3 - e.boundary_out_m3 - e.pumped_m3 -
                  (e.stored_m3 - sums.initial_stored_m3);
  // Relative to all the water the run had to account for: what came in, what the cells below
  // minimum_depth added and what lay on the grid at the start.
  const double turnover = in + std::fmax(e.clipped_m3, 0.0) + sums.initial_stored_m3;
  // For those figures the turnover is 153 m3 and the result about 1.96 percent. With no turnover
  // the percentage is NaN, not a division by zero.
  e.residual_percent = turnover > 0.0 ? 100.0 * e.residual_m3 / turnover : std::nan("");
  return e;
}

void record_closed_balance(Model& model, double time_s) {
  model.records.balance.entries.push_back(closed_balance(model, time_s));
}

void write_volume_balance(Model& model, double t_units) {
  static const recordio::Layout kBalance(recordio::output_layouts::volume_balance);
  const DriverState& driver = model.driver;
  const double stored = stored_volume(model);
  const double difference = driver.inflow_volume - stored;
  // Numbered one past the entries kept so far, so the number matches the closed entry of the same
  // time only if that entry is added afterwards.
  const std::string record =
      "record " + std::to_string(model.records.balance.entries.size() + 1);
  const struct {
    const char* what;
    double value;
  } fields[] = {{"the inflow volume", driver.inflow_volume},
                {"the stored volume", stored},
                {"the inflow less stored volume", difference},
                {"the pumped volume", driver.pumped_volume}};
  for (const auto& field : fields) {
    if (!fits_fixed(field.value, 15, 2)) {
      warn_field_overflow(model, "FOR100.DAT", record, field.what, field.value, 15, 2);
    }
  }
  for (const int unit : {kVolumeUnit, recordio::kConsole}) {
    recordio::write(unit, kBalance, t_units, driver.inflow_volume, stored, difference,
                    driver.pumped_volume);
  }
}

}  // namespace sheetflow
