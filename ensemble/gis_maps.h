// Writes a map of the ensemble as a GeoTIFF (DEFLATE, tiled, no-data value set, the
// coordinate system when one is given) and as an ASCII raster twin, both through GDAL.
#pragma once

#include <filesystem>
#include <string>

#include "ensemble/depth_statistics.h"
#include "recordio/raster.h"

namespace floodens {

inline constexpr double kMapNoData = -9999.0;

// Writes `<stem>.tif` and `<stem>.asc`. `values` run row by row, northern row first.
void write_map(const std::filesystem::path& stem, const recordio::RasterHeader& grid,
               const DepthMap& values, const std::string& crs, const std::string& description);

}  // namespace floodens
