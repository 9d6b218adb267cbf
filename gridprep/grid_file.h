// The simulator's grid file as gridprep writes it, in two parts: the model roughness is
// computed between them.
#pragma once

#include "gridprep/model_grid.h"
#include "recordio/grid.h"

namespace gridprep {

// Writes the titles, the header records, the eight run lists and the x, y and elevation
// rows (southern row first) to the grid file unit.
void write_grid_file_head(const ModelGrid& grid, const RunLists& runs);

// Writes the roughness rows (`roughness`, the class-blended model roughness) and the cover
// rows, each block after its heading and separator.
void write_grid_file_tail(const ModelGrid& grid, const recordio::Grid2<float>& roughness);

}  // namespace gridprep
