#include "sheetflow/run/end_of_run.h"

#include "recordio/output_layouts.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "sheetflow/run/record_pieces.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// One grid of a text file: eight values per record, rows J = 1 .. nrows one after the
// other with no break between rows; `offset` is subtracted from every value.
void write_text_grid(int unit, const RunControl& rc, const Grid2<double>& grid, double offset) {
  static const Layout kGrid("((8F10.3))");
  RecordPieces values(unit, kGrid,
                      static_cast<std::size_t>(rc.ncols) * static_cast<std::size_t>(rc.nrows), 8);
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) values.add(cell_or_zero(grid, I, J) - offset);
  }
  values.finish();
}

// Header of grid size and cell sides, then Z, then the file's own grid under its label.
void write_text_file(int unit, const Model& model, const Layout& label, const Grid2<double>& grid,
                     double offset) {
  static const Layout kHeader(recordio::output_layouts::matrix_header);
  static const Layout kZLabel("(1X, 'Z(I,J)=')");
  const RunControl& rc = model.rc;
  recordio::write(unit, kHeader, rc.ncols, rc.nrows, rc.cell_dx, rc.cell_dy);
  recordio::write(unit, kZLabel);
  write_text_grid(unit, rc, model.a.Z, 0.0);
  recordio::write(unit, label);
  write_text_grid(unit, rc, grid, offset);
}

void write_text_files(const Model& model) {
  static const Layout kFrontLabel("(1X, 'FRONT(I,J)=')");
  static const Layout kTmaxiLabel("(1X, 'TMAXI(I,J)=')");
  const double h0 = model.rc.minimum_depth;
  write_text_file(kPeakDepthUnit, model, kFrontLabel, model.a.peak_depth, h0);
  write_text_file(kTmaxiUnit, model, kTmaxiLabel, model.a.TMAXI, h0);
  write_text_file(kFrontTimeUnit, model, kFrontLabel, model.a.front_time, 0.0);
}

// The raster writer takes its grid from the scratch buffer, as every raster of the run does.
// A run without raster snapshots freed the buffer before its first step: it is made again
// here, after the step loop has let go of the sweep tables.
void write_raster_file(int unit, Model& model, const Grid2<double>& grid) {
  const RunControl& rc = model.rc;
  Grid2<double>& buffer = model.a.raster_buffer;
  if (buffer.size() == 0) buffer.resize(0, rc.ncols + 2, 0, rc.nrows + 2, 0.0);
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) buffer(I, J) = cell_or_zero(grid, I, J);
  }
  const recordio::RasterHeader header{rc.ncols,    rc.nrows,   rc.xllcorner,
                                      rc.yllcorner, rc.cellsize, rc.NODATA_value};
  recordio::write_raster(unit, header, buffer);
}

}  // namespace

void write_end_of_run_grids(Model& model) {
  switch (model.rc.output_mode) {
    case 0:
      write_text_files(model);
      return;
    case 1:
      write_raster_file(kPeakDepthUnit, model, model.a.peak_depth);
      write_raster_file(kTmaxiUnit, model, model.a.TMAXI);
      write_raster_file(kFrontTimeUnit, model, model.a.front_time);
      return;
    default:
      return;
  }
}

}  // namespace sheetflow
