// gridprep's raster header reader and writer. The line layout is the shared one of
// recordio/raster.h; gridprep parses the values in 32-bit reals, so its reader is its own.
#pragma once

#include "gridprep/model_grid.h"
#include "recordio/raster.h"

namespace gridprep {

// Parses the six header lines (ncols, nrows, xllcorner, yllcorner, cellsize, NODATA_value;
// value text from column 15). Integer values are the digits up to the first non-blank
// column followed by a blank; reals also take the digits after a point. A line whose value
// has no blank after it in columns 15-80 reuses the end column found on the line before.
RasterHeader parse_raster_header(const recordio::RasterHeaderLines& lines);

// Reads the six header lines with (A80) from `unit` and parses them; `lines`, when given,
// receives the texts.
RasterHeader read_raster_header(int unit, recordio::RasterHeaderLines* lines = nullptr);

// Writes the six header lines of `header` to `unit` with the shared header writer (reals
// truncated to whole numbers followed by a point and twelve zeros); returns the lines.
recordio::RasterHeaderLines write_raster_header(int unit, const RasterHeader& header);

}  // namespace gridprep
