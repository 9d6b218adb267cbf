// The kriged rain field: rain-gauge kriging weights for every cell (computed, or reused
// from the cache file) and the per-cell rainfall series after losses.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Fills rain_grid for rain_mode 2 and 4 (called by the rainfall-loss set-up once the
// infiltration curve `fp` and the constant loss are known):
//  - cell centres (and, with station_index_flag 1, the gauges) go to degrees for the
//    kriging and the cell centres come back to metres afterwards;
//  - station_total, the kriging weights alaba, and rain_grid = rain_factor x the weighted
//    gauge series on every column-run cell;
//  - the loss m + fp(t) is taken off every column-run cell and interval, and the volume
//    taken off (m3) is added to HSUM.
// `constant_loss` is m (0 when loss_option is 0). May stop the run (code 2000) from the
// kriging.
void build_kriged_rain(Model& model, double constant_loss, double& HSUM);

}  // namespace sheetflow
