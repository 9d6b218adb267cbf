// The kriged rain field: rain-gauge kriging weights for every cell (computed, or reused
// from the cache file) and the per-cell rainfall series after losses.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Fills rain_grid for rain_mode 2 and 4 (called by the rainfall-loss set-up).
void build_kriged_rain(Model& model);

}  // namespace sheetflow
