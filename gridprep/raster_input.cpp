// Area rasters and the DTM: headers through gridprep's header reader, rows free-form.
#include "gridprep/raster_input.h"

#include <cstdint>
#include <string>

#include "gridprep/files.h"
#include "recordio/memory.h"
#include "recordio/message_text.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"

namespace gridprep {

int raster_capacity(const Options& options) {
  return options.large ? kMaxLargeRasterSize : kMaxRasterSize;
}

// Only the upper limit is tested. Zero or negative counts pass, and the readers below deal with
// them.
void check_raster_size(int unit, const RasterHeader& header, const Options& options) {
  const int capacity = raster_capacity(options);
  // Only the fixed capacity can be lifted; the large one is the last word.
  const char* remedy = options.large ? "" : "; --large (or GRIDPREP_LARGE=1) takes up to 10000";
  // The record numbers passed in are the header lines that hold the values: ncols is on record 1,
  // nrows on record 2.
  const auto refuse = [&](int record, const char* label, int value) {
    throw recordio::FatalError(recordio::record_place(unit, record) + ": " + label + " " +
                               std::to_string(value) + " is above the " + std::to_string(capacity) +
                               " that gridprep can hold" + remedy);
  };
  // Columns are tested first, so a raster too large both ways is refused for its columns alone.
  if (header.ncols > capacity) refuse(1, "ncols", header.ncols);
  if (header.nrows > capacity) refuse(2, "nrows", header.nrows);
}

AreaRaster read_area_raster(const std::string& name, const Options& options) {
  recordio::open(kAreaUnit, name, recordio::Status::kOld);
  AreaRaster area;
  area.header = recordio::read_raster_header<float>(kAreaUnit);
  // Must come before the resize, which takes its size straight from the header.
  check_raster_size(kAreaUnit, area.header, options);
  const int ncols = area.header.ncols;
  const int nrows = area.header.nrows;
  area.values.resize(1, ncols, 1, nrows, 0);
  // With no columns there is nothing to read into, so the rows are skipped, but the unit is still
  // closed below.
  if (ncols > 0) {
    // The first row in the file goes to j = nrows, so j grows towards the north.
    for (int j = nrows; j >= 1; --j) recordio::read_free(kAreaUnit, area.values.row(j, 1, ncols));
  }
  // Every area raster uses this one unit, so it has to be free before the next area is opened.
  recordio::close(kAreaUnit);
  return area;
}

Terrain read_dtm(int unit, const Options& options) {
  Terrain dtm;
  dtm.header = recordio::read_raster_header<float>(unit);
  check_raster_size(unit, dtm.header, options);
  const int ncols = dtm.header.ncols;
  const int nrows = dtm.header.nrows;
  if (ncols > 0 && nrows > 0) {
    // Widened before multiplying so that the byte count is 64-bit too: 10000 x 10000 cells at 48
    // bytes each make 4.8 billion bytes, more than a 32-bit int holds.
    const std::int64_t cells = static_cast<std::int64_t>(ncols) * nrows;
    recordio::require_memory(cells * kBytesPerTerrainCell,
                             "the terrain " + recordio::unit_name(unit) + " of " +
                                 std::to_string(ncols) + " x " + std::to_string(nrows) + " cells");
  }
  dtm.Z.resize(1, ncols, 1, nrows, 0.0f);
  if (ncols <= 0) return dtm;
  // A missing row or a value that is not a number would leave terrain at 0 m without a word.
  for (int j = nrows; j >= 1; --j) {
    // Turns the index back into the file's order: with nrows = 500, j = 500 is row 1 and j = 1 is
    // row 500.
    const std::string row =
        "raster row " + std::to_string(nrows - j + 1) + " of " + std::to_string(nrows);
    recordio::read_free_in(unit, row, dtm.Z.row(j, 1, ncols));
  }
  // The unit is left open; the caller closes it.
  return dtm;
}

}  // namespace gridprep
