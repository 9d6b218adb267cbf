// The steps of the set-up that read the structure, dike and station inputs, in the order
// the set-up calls them.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// "grdcont.dat" and "grdriver.dat" rasters onto the faces.
void read_control_grids(Model& model);
// Walls, weirs, gates and culverts of the inner-boundary file (unit 34) onto the faces.
void read_inner_boundary(Model& model);
// Dike list (unit 24) and the break files.
void read_dike_breaks(Model& model);
// Manhole or rainfall stations and their series (unit 1), nearest-station map.
void read_stations(Model& model);
// Rainfall after losses (calls the kriging for rain_mode 2 and 4), pump discharge factor,
// closes unit 1.
void build_rain_after_losses(Model& model);

}  // namespace sheetflow
