// Warnings about gridprep inputs that are accepted but almost surely not what the user meant:
// a grid-size answer that is not a whole multiple of the terrain cell, area rasters whose size
// or corner differ from the terrain's, Manning roughness of zero or less, and valid cells on
// the model grid's north or east edge. One line each on standard error; no output changes.
#pragma once

#include <string>

#include "gridprep/model_grid.h"

namespace gridprep {

// An area raster as read, kept until the terrain's header is known.
void note_area_raster(const std::string& name, const RasterHeader& header);
// Compares every area raster noted so far with the terrain's header, then forgets them:
// another size, or a corner and cell size that put a cell half a terrain cell or more from
// the terrain cell of its number, is refused; a smaller difference is a warning.
void check_area_rasters(const RasterHeader& dtm);

// A roughness area value or class roughness of zero or less; `what` names it.
void warn_if_roughness_not_positive(float xman, const std::string& what);

// The answer `gridsize` asked for cells of that size; `n` is the factor actually used.
void warn_if_grid_size_not_used(float gridsize, float cellsize, int n);

// Valid cells in the last column or last row of the model grid.
void warn_about_edge_cells(const ModelGrid& model);

}  // namespace gridprep
