// Point list and rasters of the model grid.
#include "gridprep/raster_output.h"

#include <algorithm>
#include <string>

#include "gridprep/files.h"
#include "recordio/free_form.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"

namespace gridprep {
namespace {

// Header, then rows j = nrows down to 1 with `layout`.
template <class T>
void write_raster(int unit, const recordio::Layout& layout, const RasterHeader& h,
                  const recordio::Grid2<T>& field) {
  recordio::write_raster_header(unit, h);
  // Row 1 is the southernmost, so counting down puts the northern row first. The header's ncols
  // and nrows bound the loop, so `field` must cover 1..ncols by 1..nrows.
  for (int j = h.nrows; j >= 1; --j) recordio::write(unit, layout, field.row(j, 1, h.ncols));
}

}  // namespace

void write_point_list(const ModelGrid& grid) {
  for (int j = 1; j <= grid.header.nrows; ++j) {
    for (int i = 1; i <= grid.header.ncols; ++i) {
      recordio::write_free(kPointListUnit, grid.x(i, j), grid.y(i, j), grid.Z(i, j));
    }
  }
}

int cell_number_width(const ModelGrid& grid, const Options& options) {
  constexpr int kFixedWidth = 7;
  // Returns before the scan, so a model that is not large keeps I7 whatever its cell numbers are.
  if (!options.large) return kFixedWidth;
  // Starting from 0 leaves the width at 7 when no cell has a positive number.
  int highest = 0;
  for (int j = 1; j <= grid.header.nrows; ++j) {
    for (int i = 1; i <= grid.header.ncols; ++i)
      highest = std::max(highest, grid.cell_number(i, j));
  }
  const int digits = static_cast<int>(std::to_string(highest).size());
  // The extra column is the separating blank: 999999 has six digits and stays at 7, while 1000000
  // has seven and gets 8.
  return std::max(kFixedWidth, digits + 1);
}

void write_rasters(const ModelGrid& grid, const recordio::Grid2<float>& roughness,
                   const Options& options) {
  const RasterHeader& h = grid.header;
  const recordio::Layout kElevationRow = recordio::row_layout("({}F8.1)", h.ncols);
  // Four decimals leave two digits before the point: 0.0350 keeps a leading blank, 10.0000 fills
  // all seven columns, and 100 no longer fits.
  const recordio::Layout kRoughnessRow = recordio::row_layout("({}F7.4)", h.ncols);
  const recordio::Layout kIndexRow = recordio::row_layout("({}I7)", h.ncols);
  // The width is known only after scanning the grid, so this format is assembled at run time, for
  // example "({}I8)".
  const recordio::Layout kCellNumberRow = recordio::row_layout(
      "({}I" + std::to_string(cell_number_width(grid, options)) + ")", h.ncols);
  const recordio::Layout kCoverRow = recordio::row_layout("({}F7.2)", h.ncols);
  write_raster(kElevationUnit, kElevationRow, h, grid.Z);
  // `roughness` is written under the grid's header, so it must share the grid's dimensions and
  // indexing from 1.
  write_raster(kRoughnessUnit, kRoughnessRow, h, roughness);
  write_raster(kColumnIndexUnit, kIndexRow, h, grid.column_index);
  write_raster(kRowIndexUnit, kIndexRow, h, grid.row_index);
  write_raster(kCellNumberUnit, kCellNumberRow, h, grid.cell_number);
  write_raster(kCoverUnit, kCoverRow, h, grid.cover);
}

}  // namespace gridprep
