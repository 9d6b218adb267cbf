// The point list and the six rasters of the model grid.
#pragma once

#include "gridprep/model_grid.h"
#include "gridprep/options.h"
#include "recordio/grid.h"

namespace gridprep {

// One free-form line of x, y and Z per model cell, southern row first, no-data cells
// included.
void write_point_list(const ModelGrid& grid);

// The elevation, roughness (`roughness`, the class-blended model roughness), column-index,
// row-index, cell-number and cover rasters, in that order: each a header and one record
// per row, northern row first. A large model widens the cell-number field when a number
// would fill all seven columns of I7 and run into its neighbour (a million cells or more),
// so that every value stays separated by a blank.
void write_rasters(const ModelGrid& grid, const recordio::Grid2<float>& roughness,
                   const Options& options = {});

// Columns of the cell-number field: 7 (the I7 of the format), or for a large model one
// more than the digits of the highest cell number, whichever is more.
int cell_number_width(const ModelGrid& grid, const Options& options);

}  // namespace gridprep
