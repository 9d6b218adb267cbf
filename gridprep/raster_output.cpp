// Point list and rasters of the model grid.
#include "gridprep/raster_output.h"

#include "gridprep/files.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"

namespace gridprep {
namespace {

// Header, then rows j = nrows down to 1 with `layout`.
template <class T>
void write_raster(int unit, const recordio::Layout& layout, const RasterHeader& h,
                  const recordio::Grid2<T>& field) {
  recordio::write_raster_header(unit, h);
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

void write_rasters(const ModelGrid& grid, const recordio::Grid2<float>& roughness) {
  static const recordio::Layout kElevationRow("(2500F8.1)");
  static const recordio::Layout kRoughnessRow("(2500F7.4)");
  static const recordio::Layout kIndexRow("(2500I7)");
  static const recordio::Layout kCoverRow("(2500F7.2)");
  const RasterHeader& h = grid.header;
  write_raster(kElevationUnit, kElevationRow, h, grid.Z);
  write_raster(kRoughnessUnit, kRoughnessRow, h, roughness);
  write_raster(kColumnIndexUnit, kIndexRow, h, grid.column_index);
  write_raster(kRowIndexUnit, kIndexRow, h, grid.row_index);
  write_raster(kCellNumberUnit, kIndexRow, h, grid.cell_number);
  write_raster(kCoverUnit, kCoverRow, h, grid.cover);
}

}  // namespace gridprep
