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

}  // namespace sheetflow
