/*
 * Loads a raster through a recordio unit, row by row into one vector, and compares the grids of
 * two rasters.
 */
#include "ensemble/peak_raster.h"

#include <span>

#include "recordio/recordio.h"

namespace floodens {

PeakRaster read_peak_raster(const std::filesystem::path& path) {
  constexpr int kUnit = 80;
  static const recordio::Layout kRow("(2500F7.2)");
  recordio::open(kUnit, path.string(), recordio::Status::kOld);
  PeakRaster raster;
  raster.header = recordio::read_raster_header<double>(kUnit);
  const int ncols = raster.header.ncols;
  const int nrows = raster.header.nrows;
  // Checked before the casts below, where a negative size would become a huge unsigned one. The
  // unit is fixed, so it is closed before the throw to leave it free for the next raster.
  if (ncols <= 0 || nrows <= 0) {
    recordio::close(kUnit);
    throw recordio::FatalError(path.string() + ": raster of " + std::to_string(ncols) + " x " +
                               std::to_string(nrows) + " cells holds no cell");
  }
  raster.depth.resize(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
  for (int row = 0; row < nrows; ++row) {
    // A view into the vector, filled in place: with 100 columns, row 2 starts at cell 200.
    std::span<double> cells(raster.depth.data() + static_cast<std::size_t>(row) * ncols,
                            static_cast<std::size_t>(ncols));
    recordio::read(kUnit, kRow, cells);
  }
  recordio::close(kUnit);
  return raster;
}

// Compares the doubles exactly, without a tolerance.
bool same_grid(const recordio::RasterHeader& a, const recordio::RasterHeader& b) {
  return a.ncols == b.ncols && a.nrows == b.nrows && a.xllcorner == b.xllcorner &&
         a.yllcorner == b.yllcorner && a.cellsize == b.cellsize;
}

}  // namespace floodens
