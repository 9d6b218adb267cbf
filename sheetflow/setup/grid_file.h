// The body of the grid file (unit 43), from the corner record on: run lists, coordinates,
// elevations, roughness and cover. The entry has read the records before it.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Reads the rest of the grid file into the model, echoing it to the check file, derives
// coordinates, roughness and cover by grid_variant, roughness_switch and
// cover_fraction_switch, checks that every run lies inside the grid, and closes the file.
void read_grid_file(Model& model);

// Refuses run lists that would address cells or faces outside the grid.
void check_run_lists(const Model& model);

}  // namespace sheetflow
