// ASCII raster files: a six-line header (ncols, nrows, xllcorner, yllcorner, cellsize,
// NODATA_value) built and parsed character by character, then one record per grid row,
// northern row first.
#pragma once

#include <array>
#include <string>

#include "recordio/grid.h"

namespace recordio {

// The six header values. The simulator keeps the reals in 64 bits; the pre-processor
// works in 32-bit reals and converts at its call sites.
struct RasterHeader {
  int ncols = 0;
  int nrows = 0;
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cellsize = 0.0;
  int NODATA_value = 0;
};

// The six 80-column header lines as written or read.
using RasterHeaderLines = std::array<std::string, 6>;

// Builds the six header lines: label in columns 1-14, value text from column 15; reals are
// written truncated to whole numbers followed by "." and twelve zeros.
RasterHeaderLines format_raster_header(const RasterHeader& header);

// Writes the six header lines with (A80) to `unit`; returns the lines.
RasterHeaderLines write_raster_header(int unit, const RasterHeader& header);

// Parses six header lines; the reader keeps a fraction that the writer drops.
RasterHeader parse_raster_header(const RasterHeaderLines& lines);

// Reads the six header lines with (A80) from `unit`; `lines`, when given, receives them.
RasterHeader read_raster_header(int unit, RasterHeaderLines* lines = nullptr);

// The simulator's raster: header, then cells I = 1 .. ncols of rows J = nrows .. 1 with
// (2500F7.2). `cells` is a cell array indexed (I, J).
void write_raster(int unit, const RasterHeader& header, const Grid2<double>& cells);

}  // namespace recordio
