// Ordinary-kriging weights of the rain gauges for every cell of the grid: computed cell by
// cell from an interactively fitted variogram and written to the weight cache "alabatemp"
// and the report "alaba", or read back from a cache of an earlier run.
#pragma once

#include "recordio/grid.h"
#include "sheetflow/kriging/variogram_types.h"

namespace sheetflow {

struct KrigingInputs {
  int NX = 0;  // ncols
  int NY = 0;  // nrows
  int kriging_switch = 0;           // 1: read the weights from the cache
  double variogram_parameter = 0.0; // starting Alpha of the variogram fit
  RainGauges gauges;                // positions in degrees, series totals
  const recordio::Grid2<double>* cell_lon = nullptr;  // cell centres in degrees
  const recordio::Grid2<double>* cell_lat = nullptr;
};

// Fills alaba(I, J, k) for I = 1 .. NX, J = 1 .. NY, k = 1 .. n (k = n + 1 receives the
// Lagrange multiplier when the weights are computed). Opens and closes units 21
// ("alabatemp"), 22 ("alaba") and 10 ("tempout"). Stops the run (code 2000) when there are
// fewer than two gauges, when the cache does not match the grid and gauge count, or when
// the variogram fit fails ten times.
void compute_kriging_weights(const KrigingInputs& in, recordio::Grid3<double>& alaba);

}  // namespace sheetflow
