// The peak-depth raster a scenario's run leaves in FOR080.DAT (the raster form of the
// end-of-run output): six header lines, then one record of F7.2 values per row, northern
// row first. The values are the peak depths as the simulator keeps them, the initial
// film minimum_depth included.
#pragma once

#include <filesystem>

#include "ensemble/depth_statistics.h"
#include "recordio/raster.h"

namespace floodens {

struct PeakRaster {
  recordio::RasterHeader header;
  DepthMap depth;  // ncols values per row, northern row first
};

// Throws FatalError naming the file and record when it is missing or damaged.
PeakRaster read_peak_raster(const std::filesystem::path& path);

bool same_grid(const recordio::RasterHeader& a, const recordio::RasterHeader& b);

}  // namespace floodens
