// The list files "grdcont.dat" and "grdriver.dat" (unit 14) and their rasters (units 51, 52,
// ...): every raster is read into `raster_buffer`, echoed to the check file and placed.
#include "sheetflow/setup/control_grids.h"

#include <string>

#include "recordio/message_text.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"
#include "sheetflow/setup/setup_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

// Reads raster `k` of the list into `raster_buffer` (northern row first), echoes its name,
// header and rows (southern row first), and makes its header the grid's corner, cell size and
// no-data code. A raster of another size than the grid is refused.
void read_raster(Model& model, int k) {
  static const recordio::Layout kName("(A20)");
  static const recordio::Layout kHeaderEcho("(2I7, 3F15.2, I7)");
  RunControl& rc = model.rc;
  const recordio::Layout kRow = recordio::row_layout("({}F10.2)", rc.ncols);
  Grid2<double>& buffer = model.a.raster_buffer;
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) buffer(I, J) = 0.0;
  }
  std::string name(20, ' ');
  recordio::read(kRasterListUnit, kName, name);
  recordio::write(kCheckUnit, kName, name);

  const int unit = kControlRasterBase + k;
  recordio::open(unit, name, recordio::Status::kOld);
  const recordio::RasterHeader h = recordio::read_raster_header(unit);
  recordio::write(kCheckUnit, kHeaderEcho, h.ncols, h.nrows, h.xllcorner, h.yllcorner,
                  h.cellsize, h.NODATA_value);
  if (h.ncols != rc.ncols || h.nrows != rc.nrows) {
    throw recordio::FatalError("raster " + recordio::unit_place(unit) + " has " +
                               std::to_string(h.ncols) + " columns and " + std::to_string(h.nrows) +
                               " rows, the grid " + std::to_string(rc.ncols) + " and " +
                               std::to_string(rc.nrows));
  }
  rc.xllcorner = h.xllcorner;
  rc.yllcorner = h.yllcorner;
  rc.cellsize = h.cellsize;
  rc.NODATA_value = h.NODATA_value;

  for (int J = rc.nrows; J >= 1; --J) recordio::read(unit, kRow, buffer.row(J, 1, rc.ncols));
  for (int J = 1; J <= rc.nrows; ++J) recordio::write(kCheckUnit, kRow, buffer.row(J, 1, rc.ncols));
}

// Reads one list file and places each of its rasters with `place`.
void read_raster_list(Model& model, const char* list_name, void (*place)(Model&)) {
  static const recordio::Layout kCount("(A2, I6)");
  recordio::open(kRasterListUnit, list_name, recordio::Status::kOld);
  std::string tag(2, ' ');
  int count = 0;
  recordio::read(kRasterListUnit, kCount, tag, count);
  recordio::write(kCheckUnit, kCount, tag, count);
  for (int k = 1; k <= count; ++k) {
    read_raster(model, k);
    place(model);
    recordio::close(kControlRasterBase + k);
  }
  recordio::close(kRasterListUnit);
}

}  // namespace

void read_control_grids(Model& model) {
  if (model.rc.control_grid_switch != 0) {
    read_raster_list(model, "grdcont.dat", place_control_raster);
  }
  if (model.rc.river_grid_switch != 0) {
    read_raster_list(model, "grdriver.dat", place_river_raster);
  }
}

}  // namespace sheetflow
