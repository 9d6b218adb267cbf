// The values gridprep builds: raster header values in 32-bit reals, the DTM or coarse model
// grid with its per-cell arrays, the elevation classes and the run lists of valid cells.
#pragma once

#include "recordio/grid.h"
#include "recordio/raster.h"

namespace gridprep {

// Capacities of the program: raster columns and rows, elevation classes, runs per kind.
// A large model (Options::large) takes rasters up to kMaxLargeRasterSize and any number of
// runs.
inline constexpr int kMaxRasterSize = 1500;
inline constexpr int kMaxLargeRasterSize = 10000;
inline constexpr int kMaxClasses = 100;
inline constexpr int kMaxRuns = 1500;

// Header values of an ASCII raster as gridprep holds them: reals in 32 bits.
using RasterHeader = recordio::RasterHeader32;

// Centre coordinate of cell `index` along one axis: (index - 1) * size + corner + size / 2,
// summed in that order in 64 bits and rounded once to a 32-bit real.
float cell_centre(int index, float size, float corner);

// A grid of cells (i = 1 .. ncols west to east, j = 1 .. nrows south to north) with every
// per-cell value that gridprep writes. `xman` is the roughness from the roughness areas,
// before the elevation classes are blended in.
struct ModelGrid {
  RasterHeader header;
  recordio::Grid2<float> Z;
  recordio::Grid2<float> xman;
  recordio::Grid2<float> cover;
  recordio::Grid2<float> x;
  recordio::Grid2<float> y;
  recordio::Grid2<int> cell_number;
  recordio::Grid2<int> column_index;
  recordio::Grid2<int> row_index;

  // Sizes every array to the header's ncols x nrows, filled with zeros.
  void allocate(const RasterHeader& grid_header);
  // A cell is valid when its elevation differs from the no-data code taken as a real.
  bool is_valid(int i, int j) const {
    return Z(i, j) != static_cast<float>(header.NODATA_value);
  }
};

// Elevation classes: thresholds `zclass` (ascending) and class roughness `mclass`, 1-based.
struct ClassTable {
  int nclass = 0;
  recordio::Array1<float> zclass;
  recordio::Array1<float> mclass;
};

// Row and column runs of valid cells and their counts, as the grid file lists them.
// Pair lists are indexed (k, 1) for the first and (k, 2) for the second of the pair.
struct RunLists {
  int NDX1 = 0;
  int NDY1 = 0;
  int NV = 0;
  int NU = 0;
  int NV1 = 0;
  int NV2 = 0;
  int NU1 = 0;
  int NU2 = 0;
  recordio::Array1<int> NDX;
  recordio::Array1<int> NDY;
  recordio::Array1<int> NVX;
  recordio::Array1<int> NUY;
  recordio::Grid2<int> NDXX;
  recordio::Grid2<int> NDYY;
  recordio::Grid2<int> NVXX;
  recordio::Grid2<int> NUYY;
};

}  // namespace gridprep
