// The point list and the six rasters of the model grid.
#pragma once

#include "gridprep/model_grid.h"
#include "recordio/grid.h"

namespace gridprep {

// One free-form line of x, y and Z per model cell, southern row first, no-data cells
// included.
void write_point_list(const ModelGrid& grid);

// The elevation, roughness (`roughness`, the class-blended model roughness), column-index,
// row-index, cell-number and cover rasters, in that order: each a header and one record
// per row, northern row first.
void write_rasters(const ModelGrid& grid, const recordio::Grid2<float>& roughness);

}  // namespace gridprep
