// Time-series forcing of one step: dike values, lateral inflow from rain or point sources,
// pumps and the running volumes.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// `threads` share the updates of the domain cells; more than one only when no cell lies in two
// column runs (see sweep_threads), so that no two threads update the same cell.
void apply_forcing(Model& model, int threads = 1);

}  // namespace sheetflow
