// Readers of the input rasters: area rasters (integer cells) and the DTM (real cells), each
// a header followed by free-form rows, the northern row first.
#pragma once

#include <string>

#include "gridprep/model_grid.h"
#include "gridprep/options.h"
#include "recordio/grid.h"

namespace gridprep {

// An area raster: its own header and its cell values, indexed (i, j) from 1.
struct AreaRaster {
  RasterHeader header;
  recordio::Grid2<int> values;
};

// The DTM as read: header and elevations.
struct Terrain {
  RasterHeader header;
  recordio::Grid2<float> Z;
};

// The most columns and rows a raster may have: kMaxRasterSize, or kMaxLargeRasterSize for a
// large model.
int raster_capacity(const Options& options);

// Refuses a raster with more columns or rows than the program holds.
void check_raster_size(int unit, const RasterHeader& header, const Options& options = {});

// Opens the area raster `name` on the area unit, reads its header and every row (a file
// that ends early ends the run) and closes it.
AreaRaster read_area_raster(const std::string& name, const Options& options = {});

// Bytes gridprep holds per terrain cell at its peak: the terrain as read, the model grid's
// eight fields, the blended roughness and the two area fields.
inline constexpr int kBytesPerTerrainCell = 4 + 8 * 4 + 4 + 2 * 4;

// Reads the DTM open on `unit`: header, then one free-form read per row from j = nrows
// down to 1. A file that ends before its last row, or a value that is not a number, ends
// the run with the file, record and raster row (counted from the northern row) named.
// A terrain that needs more memory than the machine has is refused before its rows are read.
Terrain read_dtm(int unit, const Options& options = {});

}  // namespace gridprep
