// Small hand-made models for the forcing and output tests.
#pragma once

#include <algorithm>
#include <vector>

#include "sheetflow/model.h"
#include "../full_grid_runs.h"

namespace sheetflow::testing {

struct ModelCounts {
  int ncols = 3;
  int nrows = 2;
  int series_intervals = 4;
  int stations = 1;
  int dikes = 0;
  int pumps = 0;
  int snapshots = 0;
  int output_stations = 0;
};

// A grid of ncols x nrows valid cells (one column run per column, one row run per row),
// 10 m cells, hours as time unit, 10 s steps, never halved, minimum depth 0.001 m.
inline Model make_model(const ModelCounts& n) {
  Model model;
  RunControl& rc = model.rc;
  rc.ncols = n.ncols;
  rc.nrows = n.nrows;
  rc.series_intervals = n.series_intervals;
  rc.station_flag = n.stations;
  rc.station_count = std::max(n.stations, 1);
  rc.dike_flag = n.dikes;
  rc.dike_count = std::max(n.dikes, 1);
  rc.pump_flag = n.pumps;
  rc.pump_count = std::max(n.pumps, 1);
  rc.snapshot_count = n.snapshots;
  rc.station_output_count = n.output_stations;
  rc.NDY1 = n.ncols;
  rc.NDX1 = n.nrows;
  rc.cell_dx = 10.0;
  rc.cell_dy = 10.0;
  rc.cellsize = 10.0;
  rc.NODATA_value = -9999;
  rc.xllcorner = 1000.0;
  rc.yllcorner = 2000.0;
  rc.seconds_per_time_unit = 3600.0;
  rc.time_step = 10.0;
  rc.halving_time = 1.0e9;
  rc.minimum_depth = 0.001;
  rc.rain_factor = 1.0;
  rc.interpolation_order = 2;
  rc.report_interval = 600.0;
  rc.end_time = 100.0;
  allocate_model_arrays(model);

  fill_full_grid_runs(model);
  ModelArrays& a = model.a;
  a.depth_after_sweep.fill(rc.minimum_depth);
  a.D.fill(rc.minimum_depth);
  model.driver.initial_time_step = rc.time_step;
  return model;
}

// A column run: column I, rows first to last.
struct ColumnRun {
  int I, first, last;
};

// Replaces the model's column runs by `runs`, in their order (the row runs stay as they are).
inline void set_column_runs(Model& model, const std::vector<ColumnRun>& runs) {
  const int n = static_cast<int>(runs.size());
  model.rc.NDY1 = n;
  model.a.NDY.resize(1, n, 0);
  model.a.NDYY.resize(1, n, 1, 2, 0);
  for (int k = 1; k <= n; ++k) {
    model.a.NDY(k) = runs[k - 1].I;
    model.a.NDYY(k, 1) = runs[k - 1].first;
    model.a.NDYY(k, 2) = runs[k - 1].last;
  }
}

}  // namespace sheetflow::testing
