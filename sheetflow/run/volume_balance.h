// The volume balance of the report times: inflow so far, water stored on the grid, their
// difference and the pumped volume, to FOR100.DAT and the console.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Water stored on the domain cells above minimum_depth: the wet cells' excess depth times
// the cell area, reduced by the mean cover of the wet cells.
double stored_volume(const Model& model);

// Writes the balance record for time `t_units` to FOR100.DAT and to the console.
void write_volume_balance(Model& model, double t_units);

// The water on the domain cells counted cell by cell with each cell's open fraction: above
// minimum_depth (stored) and below it (owed by cells the scheme let fall under it, which the
// stored volume counts as empty).
struct GridWater {
  double stored_m3 = 0.0;
  double owed_m3 = 0.0;
};
GridWater grid_water(const Model& model);

// Sets the zero of the closed balance from the water on the grid before the first step.
void start_closed_balance(Model& model);

// The closed balance at the end of step time `time_s` from the sums so far; appended to the
// run's records.
BalanceEntry closed_balance(const Model& model, double time_s);
void record_closed_balance(Model& model, double time_s);

}  // namespace sheetflow
