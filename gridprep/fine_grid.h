// The DTM grid as a model grid: elevations, area roughness and cover, cell numbers and
// cell centres.
#pragma once

#include "gridprep/model_grid.h"
#include "gridprep/raster_input.h"
#include "recordio/grid.h"

namespace gridprep {

// Numbers the valid cells row by row from the southern row, west to east: cell number,
// column index and row index, or the no-data code for a no-data cell.
void number_cells(ModelGrid& grid);

// Sets the cell-centre coordinates x and y of every cell from the header.
void compute_cell_centres(ModelGrid& grid);

// The DTM grid with the area fields cut to its size, numbered and with its centres.
ModelGrid build_dtm_grid(const Terrain& dtm, const recordio::Grid2<float>& xman_field,
                         const recordio::Grid2<float>& cover_field);

}  // namespace gridprep
