// Test helper: a model grid from rows of elevations written as they appear in a raster,
// northern row first, numbered and with its centres.
#pragma once

#include <vector>

#include "gridprep/fine_grid.h"
#include "gridprep/model_grid.h"

namespace gridprep_test {

inline constexpr float kNoData = -9999.0f;

inline gridprep::ModelGrid make_grid(const std::vector<std::vector<float>>& rows_north_first,
                                     float cellsize = 20.0f, float xllcorner = 1000.0f,
                                     float yllcorner = 2000.0f) {
  gridprep::RasterHeader header;
  header.nrows = static_cast<int>(rows_north_first.size());
  header.ncols = header.nrows == 0 ? 0 : static_cast<int>(rows_north_first[0].size());
  header.xllcorner = xllcorner;
  header.yllcorner = yllcorner;
  header.cellsize = cellsize;
  header.NODATA_value = -9999;
  gridprep::ModelGrid grid;
  grid.allocate(header);
  for (int j = 1; j <= header.nrows; ++j) {
    const auto& row = rows_north_first[static_cast<std::size_t>(header.nrows - j)];
    for (int i = 1; i <= header.ncols; ++i) grid.Z(i, j) = row[static_cast<std::size_t>(i - 1)];
  }
  gridprep::number_cells(grid);
  gridprep::compute_cell_centres(grid);
  return grid;
}

}  // namespace gridprep_test
