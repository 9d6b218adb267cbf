// Area rasters and the DTM: headers through gridprep's header reader, rows free-form.
#include "gridprep/raster_input.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "gridprep/files.h"
#include "gridprep/grid_file.h"
#include "gridprep/model_grid.h"
#include "recordio/free_form.h"
#include "recordio/memory.h"
#include "recordio/message_text.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"

namespace gridprep {

int raster_capacity(const Options& options) {
  return options.large ? kMaxLargeRasterSize : kMaxRasterSize;
}

// Call this before sizing arrays from the header. It tests the upper bound only: a size equal to
// the capacity passes, and so does zero or a negative one, which the callers handle themselves.
void check_raster_size(int unit, const RasterHeader& header, const Options& options) {
  const int capacity = raster_capacity(options);
  // Only the fixed capacity can be lifted; the large one is the last word.
  const char* remedy = options.large ? "" : "; --large (or GRIDPREP_LARGE=1) takes up to 10000";
  // The record numbers passed below are those of the ncols and nrows lines, the first two of the
  // header. When both are too large, ncols is the one reported.
  const auto refuse = [&](int record, const char* label, int value) {
    throw recordio::FatalError(recordio::record_place(unit, record) + ": " + label + " " +
                               std::to_string(value) + " is above the " + std::to_string(capacity) +
                               " that gridprep can hold" + remedy);
  };
  if (header.ncols > capacity) refuse(1, "ncols", header.ncols);
  if (header.nrows > capacity) refuse(2, "nrows", header.nrows);
}

// Each area raster goes through the same unit, so it is closed here before the next one is opened.
AreaRaster read_area_raster(const std::string& name, const Options& options) {
  recordio::open(kAreaUnit, name, recordio::Status::kOld);
  AreaRaster area;
  area.header = recordio::read_raster_header<float>(kAreaUnit);
  check_raster_size(kAreaUnit, area.header, options);
  const int ncols = area.header.ncols;
  const int nrows = area.header.nrows;
  area.values.resize(1, ncols, 1, nrows, 0);
  if (ncols > 0) {
    // The file lists the northern row first while j grows northward, so rows are filled from the
    // top index down: with nrows = 3, raster row 1 goes to j = 3.
    for (int j = nrows; j >= 1; --j) {
      const std::string row =
          "raster row " + std::to_string(nrows - j + 1) + " of " + std::to_string(nrows);
      recordio::read_raster_row(kAreaUnit, row, area.values.row(j, 1, ncols));
    }
  }
  recordio::close(kAreaUnit);
  return area;
}

namespace {

// The shortest text that reads back as the same value, without an exponent below 1e15.
std::string shown(double value) {
  char text[64];
  // From 1e15 up the general format keeps the message short: 1e20 appears as 1e+20 instead of 21
  // digits.
  const auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto result = std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

// Never returns, so callers need no branch after it. The context goes straight after the record's
// place, for details such as row and column.
[[noreturn]] void refuse_misfit(int unit, long record, const std::string& what, double value,
                                const std::string& range, const char* where,
                                const std::string& context = {}) {
  throw recordio::FatalError(recordio::record_place(unit, record) + context + ": " + what + " " +
                             recordio::quote_input(shown(value)) + " is outside the " + range +
                             " that " + where + " holds");
}

// Refuses a terrain header whose cell size, no-data code or cell centres the grid file
// could only write as asterisks.
void check_header_fits_outputs(int unit, const RasterHeader& h) {
  // Relies on being called right after the header was read: the last record is then the
  // NODATA_value line, and five back is the ncols line. For a header at the top of the file that
  // is 6 - 5 = 1, and the offsets below count from there.
  const long first = recordio::record_number(unit) - 5;
  if (const std::string range = nodata_misfit(h.NODATA_value); !range.empty())
    refuse_misfit(unit, first + 5, "NODATA_value", h.NODATA_value, range,
                  "the grid file and the index rasters");
  if (const std::string range = cellsize_misfit(h.cellsize); !range.empty())
    refuse_misfit(unit, first + 4, "cellsize", h.cellsize, range, "record NB of the grid file");
  // Centres change steadily with the index, so if the first and last fit, those between do too.
  // For 100 columns of 10 from a corner at 500, that means testing 505 and 1495. The count must be
  // at least 1, which read_dtm makes sure of.
  const double xs[] = {cell_centre(1, h.cellsize, h.xllcorner),
                       cell_centre(h.ncols, h.cellsize, h.xllcorner)};
  const double ys[] = {cell_centre(1, h.cellsize, h.yllcorner),
                       cell_centre(h.nrows, h.cellsize, h.yllcorner)};
  for (const double x : xs) {
    if (const std::string range = coordinate_misfit(x); !range.empty())
      refuse_misfit(unit, first + 2, "a cell centre at x =", x, range,
                    "the ND rows of the grid file");
  }
  for (const double y : ys) {
    if (const std::string range = coordinate_misfit(y); !range.empty())
      refuse_misfit(unit, first + 3, "a cell centre at y =", y, range,
                    "the NE rows of the grid file");
  }
}

}  // namespace

// Expects the unit to be open already and leaves it open; read_dtm_grid closes it once the grid is
// built.
Terrain read_dtm(int unit, const Options& options) {
  Terrain dtm;
  dtm.header = recordio::read_raster_header<float>(unit);
  check_raster_size(unit, dtm.header, options);
  if (dtm.header.ncols > 0 && dtm.header.nrows > 0) check_header_fits_outputs(unit, dtm.header);
  const int ncols = dtm.header.ncols;
  const int nrows = dtm.header.nrows;
  if (ncols > 0 && nrows > 0) {
    // The product is taken in 64 bits because 10000 x 10000 cells times the bytes per cell can
    // exceed a 32-bit integer. The memory check comes before the resize, so a terrain too large is
    // refused by name and size.
    const std::int64_t cells = static_cast<std::int64_t>(ncols) * nrows;
    recordio::require_memory(cells * kBytesPerTerrainCell,
                             "the terrain " + recordio::unit_name(unit) + " of " +
                                 std::to_string(ncols) + " x " + std::to_string(nrows) + " cells");
  }
  dtm.Z.resize(1, ncols, 1, nrows, 0.0f);
  // Without columns there is no row slice to read into; without rows the loop below simply does
  // not run.
  if (ncols <= 0) return dtm;
  // A missing row or a value that is not a number would leave terrain at 0 m without a word.
  for (int j = nrows; j >= 1; --j) {
    const std::string row =
        "raster row " + std::to_string(nrows - j + 1) + " of " + std::to_string(nrows);
    recordio::read_raster_row(unit, row, dtm.Z.row(j, 1, ncols));
    for (int i = 1; i <= ncols; ++i) {
      const float z = dtm.Z(i, j);
      // No-data cells skip the range test, as the code itself was checked with the header. The
      // comparison uses the same cast to float as ModelGrid::is_valid, so both agree on which
      // cells are empty.
      if (z == static_cast<float>(dtm.header.NODATA_value)) continue;
      const std::string range = elevation_misfit(z);
      if (range.empty()) continue;
      // The test runs before the next row is read, so the current record number still belongs to
      // the row with the bad value.
      refuse_misfit(unit, recordio::record_number(unit), "elevation", z, range,
                    "the grid file and the elevation raster",
                    " (" + row + ", column " + std::to_string(i) + ")");
    }
  }
  return dtm;
}

}  // namespace gridprep
