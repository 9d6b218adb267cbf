/*
 * Reads a raster file into memory through a recordio unit and compares raster headers. The header
 * comes first and its cell count is checked against the file's size; then the rows are read and
 * each value is checked to be finite. The unit is closed before the function throws its own errors
 * and before it returns.
 */
#include "ensemble/peak_raster.h"

#include <cmath>
#include <span>

#include "ensemble/text_util.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace floodens {

PeakRaster read_peak_raster(const std::filesystem::path& path) {
  constexpr int kUnit = 80;
  // One value takes seven characters, which the size check below counts on. Static, so the layout
  // is built once.
  static const recordio::Layout kRow("(2500F7.2)");
  recordio::open(kUnit, path.string(), recordio::Status::kOld);
  PeakRaster raster;
  raster.header = recordio::read_raster_header<double>(kUnit);
  const int ncols = raster.header.ncols;
  const int nrows = raster.header.nrows;
  if (ncols <= 0 || nrows <= 0) {
    recordio::close(kUnit);
    throw recordio::FatalError(path.string() + ": raster of " + std::to_string(ncols) + " x " +
                               std::to_string(nrows) + " cells holds no cell");
  }
  // Every cell takes seven characters, so a header that promises more cells than the file
  // has bytes is refused before anything is allocated.
  std::error_code size_error;
  const auto bytes = std::filesystem::file_size(path, size_error);
  // Computed in double because the product can exceed an int: 30000 x 20000 cells need 4200000000
  // bytes. If the file's size cannot be read, the check is skipped.
  const double needed = 7.0 * static_cast<double>(ncols) * static_cast<double>(nrows);
  if (!size_error && needed > static_cast<double>(bytes)) {
    recordio::close(kUnit);
    throw recordio::FatalError(shown_path(path) + ": the header's " + std::to_string(ncols) +
                               " x " + std::to_string(nrows) + " cells need " +
                               std::to_string(static_cast<long long>(needed)) +
                               " bytes, the file has " + std::to_string(bytes));
  }
  raster.depth.resize(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
  for (int row = 0; row < nrows; ++row) {
    // A view of this row's part of depth, so the read fills the map in place: with 100 columns,
    // row 2 starts at element 200.
    std::span<double> cells(raster.depth.data() + static_cast<std::size_t>(row) * ncols,
                            static_cast<std::size_t>(ncols));
    recordio::read(kUnit, kRow, cells);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (std::isfinite(cells[c])) continue;
      // Asked for before the close, while the unit still stands at the offending record.
      const std::string place = recordio::record_place(kUnit);
      recordio::close(kUnit);
      char value[32];
      std::snprintf(value, sizeof value, "%g", cells[c]);
      throw recordio::FatalError(place + " column " + std::to_string(c + 1) +
                                 ": peak depth " + quoted_value(value) + " is not finite");
    }
  }
  recordio::close(kUnit);
  return raster;
}

// Compared exactly, without tolerance: corners that differ in the last bit make two grids.
bool same_grid(const recordio::RasterHeader& a, const recordio::RasterHeader& b) {
  return a.ncols == b.ncols && a.nrows == b.nrows && a.xllcorner == b.xllcorner &&
         a.yllcorner == b.yllcorner && a.cellsize == b.cellsize;
}

}  // namespace floodens
