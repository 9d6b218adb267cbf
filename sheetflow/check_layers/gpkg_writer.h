// Writing the check features into a GeoPackage through GDAL/OGR, one layer each: cells,
// structures, open_faces, stations, gauges, gauge_areas, pumps, inflows, break_faces.
#pragma once

#include <string>

#include "sheetflow/check_layers/check_features.h"

namespace sheetflow::check_layers {

// Writes `features` to a new GeoPackage at `path` (an existing file is replaced), in the
// coordinate system `crs_wkt` (none when empty). Throws recordio::FatalError naming the
// file when GDAL cannot write it.
void write_geopackage(const CheckFeatures& features, const RunControl& rc, const std::string& path,
                      const std::string& crs_wkt);

}  // namespace sheetflow::check_layers
