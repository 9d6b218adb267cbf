// Numbering and centres of the DTM cells.
#include "gridprep/fine_grid.h"

#include "gridprep/areas.h"

namespace gridprep {

// Turns the terrain and the two area fields into a numbered model grid. build_dtm_grid allocates
// from the DTM header and copies the cell values first, then has number_cells and
// compute_cell_centres fill in the rest from that grid. The counter advances on valid cells alone,
// so a row of valid, no-data, valid is numbered 1, no-data code, 2.
void number_cells(ModelGrid& grid) {
  const int nodata = grid.header.NODATA_value;
  int counter = 0;
  for (int j = 1; j <= grid.header.nrows; ++j) {
    for (int i = 1; i <= grid.header.ncols; ++i) {
      if (!grid.is_valid(i, j)) {
        grid.cell_number(i, j) = nodata;
        grid.column_index(i, j) = nodata;
        grid.row_index(i, j) = nodata;
        continue;
      }
      ++counter;
      grid.cell_number(i, j) = counter;
      grid.column_index(i, j) = i;
      grid.row_index(i, j) = j;
    }
  }
}

void compute_cell_centres(ModelGrid& grid) {
  const RasterHeader& h = grid.header;
  for (int j = 1; j <= h.nrows; ++j) {
    // The northing depends on j alone, so it is computed once per row.
    const float y = cell_centre(j, h.cellsize, h.yllcorner);
    for (int i = 1; i <= h.ncols; ++i) {
      grid.x(i, j) = cell_centre(i, h.cellsize, h.xllcorner);
      grid.y(i, j) = y;
    }
  }
}

ModelGrid build_dtm_grid(const Terrain& dtm, const recordio::Grid2<float>& xman_field,
                         const recordio::Grid2<float>& cover_field) {
  ModelGrid grid;
  grid.allocate(dtm.header);
  for (int j = 1; j <= dtm.header.nrows; ++j) {
    for (int i = 1; i <= dtm.header.ncols; ++i) {
      grid.Z(i, j) = dtm.Z(i, j);
      // An area field may be smaller than the DTM, or hold no cell; area_value then gives 0
      // instead of indexing past its end.
      grid.xman(i, j) = area_value(xman_field, i, j);
      grid.cover(i, j) = area_value(cover_field, i, j);
    }
  }
  number_cells(grid);
  compute_cell_centres(grid);
  return grid;
}

}  // namespace gridprep
