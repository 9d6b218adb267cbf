// ASCII raster files: a six-line header (ncols, nrows, xllcorner, yllcorner, cellsize,
// NODATA_value) built and parsed character by character, then one record per grid row,
// northern row first.
#pragma once

#include <array>
#include <string>

#include "recordio/grid.h"

namespace recordio {

// The six header values, with the reals in the program's own precision: 64 bits in the
// simulator (RasterHeader), 32 bits in the pre-processor (RasterHeader32).
template <class Real>
struct BasicRasterHeader {
  int ncols = 0;
  int nrows = 0;
  Real xllcorner = 0;
  Real yllcorner = 0;
  Real cellsize = 0;
  int NODATA_value = 0;
};
using RasterHeader = BasicRasterHeader<double>;
using RasterHeader32 = BasicRasterHeader<float>;

// The six 80-column header lines as written or read.
using RasterHeaderLines = std::array<std::string, 6>;

// Builds the six header lines: label in columns 1-14, value text from column 15; reals are
// written truncated to whole numbers followed by "." and twelve zeros.
RasterHeaderLines format_raster_header(const RasterHeader& header);

// Writes the six header lines with (A80) to `unit`; returns the lines. The 32-bit reals are
// widened exactly before they are truncated.
RasterHeaderLines write_raster_header(int unit, const RasterHeader& header);
RasterHeaderLines write_raster_header(int unit, const RasterHeader32& header);

// Parses six header lines; the reader keeps a fraction that the writer drops. Each real is
// the sum of its digit terms formed in the precision Real (double or float).
template <class Real = double>
BasicRasterHeader<Real> parse_raster_header(const RasterHeaderLines& lines);

// Reads the six header lines with (A80) from `unit`; `lines`, when given, receives them.
// A value (from column 15, past blanks, to the next blank) that is not a plain number (at
// most one sign, digits with at most one decimal point) and a cellsize of 0 or below end
// the run; a plain number is read exactly as parse_raster_header reads it.
template <class Real = double>
BasicRasterHeader<Real> read_raster_header(int unit, RasterHeaderLines* lines = nullptr);

// The simulator's raster: header, then cells I = 1 .. ncols of rows J = nrows .. 1 with
// (2500F7.2), one record per row (a grid wider than 2500 columns repeats the field ncols
// times). `cells` is a cell array indexed (I, J).
void write_raster(int unit, const RasterHeader& header, const Grid2<double>& cells);

}  // namespace recordio
