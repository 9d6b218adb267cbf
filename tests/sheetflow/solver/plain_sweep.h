// The two sweeps of a time step written once more, one face and one cell at a time, straight
// from their formulas: no lookup tables, no plain-cell path, no batches, no threads. Tests run
// the solver's sweeps against these on the same model state and compare every array bit for
// bit. Slow by design; only tests use it.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow::plain_sweep {

// Advances depths and x-face velocities along every row run (the half step along x).
void sweep_x(Model& model);
// Advances depths and y-face velocities along every column run (the half step along y).
void sweep_y(Model& model);

}  // namespace sheetflow::plain_sweep
