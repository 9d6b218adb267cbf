// Per-cell maxima over every step of the run, asked for with --maxima: the peak depth, the
// peak speed at the cell centre, the peak hazard rating depth x (speed + 0.5) and the time of
// the peak depth. Written at the end as ESRI ASCII grids with the header of the run's other rasters:
// max_depth.asc, max_speed.asc, max_hazard.asc and time_of_max_depth.asc. Without the option
// nothing is allocated, tracked or written.
#pragma once

#include <string>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow {

// The file names, in the order written.
const std::vector<std::string>& maxima_file_names();

// Allocates the maxima grids (zero) when the run asks for them.
void start_maxima(Model& model);

// Takes the state after the step that ends at `time_s` into the maxima.
void update_maxima(Model& model, double time_s);

// Writes the four grids in the run directory; each failure to write ends the run.
void write_maxima(Model& model);

}  // namespace sheetflow
