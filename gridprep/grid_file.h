// The simulator's grid file as gridprep writes it, in two parts: the model roughness is
// computed between them.
#pragma once

#include <string>

#include "gridprep/model_grid.h"
#include "recordio/grid.h"

namespace gridprep {

// The fields of the grid file and of gridprep's rasters that terrain values go to: a value
// outside them would be written as asterisks. Each check returns "" when the value fits, or
// the range that fits ("-99999.9 to 999999.9").
std::string elevation_misfit(float z);          // NF rows (F8.1), elevation raster (F8.1)
std::string coordinate_misfit(double centre);   // ND and NE rows (F8.0)
std::string cellsize_misfit(float cellsize);    // NB record (F6.1)
std::string nodata_misfit(int nodata);          // NB (I8), index rasters (I7), NF (F8.1)

// Writes the titles, the header records, the eight run lists and the x, y and elevation
// rows (southern row first) to the grid file unit.
void write_grid_file_head(const ModelGrid& grid, const RunLists& runs);

// Writes the roughness rows (`roughness`, the class-blended model roughness) and the cover
// rows, each block after its heading and separator.
void write_grid_file_tail(const ModelGrid& grid, const recordio::Grid2<float>& roughness);

}  // namespace gridprep
