// sheetflow --check: reads every input and does the whole set-up as a run would, writes the
// check layers to check/check.gpkg and a summary to standard error, and stops before the
// first step. The files the set-up itself writes (the check file 2dcheck.out, the station
// files, the nearest-gauge map, ...) go to check/setup/, so that the outputs of an earlier
// run stay as they are.
#pragma once

#include <string>

#include "sheetflow/check_layers/check_features.h"
#include "sheetflow/model.h"
#include "sheetflow/run_options.h"

namespace sheetflow::check_layers {

// Checks the model of the current directory. Throws recordio::FatalError or
// recordio::StopRun when an input is refused, as the run would.
void check_sheetflow(const RunOptions& options);

// The coordinate system of the grid: the WKT of a ".prj" beside the grid file ("grid.prj"
// or "grid.dat.prj" for "grid.dat"), with the name of the file it came from; empty strings
// when there is none.
struct GridCrs {
  std::string wkt;
  std::string source;
};
GridCrs find_grid_crs(const std::string& grid_name);

// The summary lines of a checked model.
std::string check_summary(const Model& model, const CheckFeatures& features,
                          const GridCrs& crs, const std::string& layers_path);

}  // namespace sheetflow::check_layers
