// The model grid size: the aggregation factor from the user's cell size, and the coarse
// grid of n x n blocks of DTM cells.
#pragma once

#include "gridprep/model_grid.h"

namespace gridprep {

// gridsize / cellsize truncated toward zero: the factor as the console shows it. Refuses a
// quotient outside the integer range (a cell size of 0, for example).
int aggregation_factor(float gridsize, float cellsize);

// The factor used: `n` itself, or 1 when `n` is below 1 or when the integer part of
// gridsize differs from n times the integer part of cellsize (25 over 12.5 gives n = 2,
// but 25 differs from 2 x 12, so the DTM grid stays the model grid).
int usable_factor(int n, float gridsize, float cellsize);

// A factor n >= 2 whose blocks are wider or taller than the terrain would leave the model grid
// without a cell: refused as the grid size answered on the console, naming it.
void refuse_blocks_beyond_terrain(const RasterHeader& dtm, int n, float gridsize);

// The coarse grid of blocks of n x n DTM cells (n >= 2): columns and rows beyond the last
// whole block are dropped. A block's elevation, roughness and cover are means over its
// valid cells (roughness over the valid cells with a roughness above 0); a block without
// valid cells is a no-data cell. Its cell size is n x cellsize; the corner and no-data
// code are the DTM's.
ModelGrid build_coarse_grid(const ModelGrid& fine, int n);

}  // namespace gridprep
