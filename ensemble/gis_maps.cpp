/*
 * Builds one GDAL dataset in memory from a depth map and copies it into two files. memory_map sets
 * the georeferencing, the no-data value and the cells; copy_map then runs once per format with
 * that format's options, so both files come from the same cells and grid.
 */
#include "ensemble/gis_maps.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <memory>

#include "recordio/recordio.h"

namespace floodens {
namespace {

// Closes the dataset on every way out of a scope, a throw included.
struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

GDALDriver* driver(const char* name) {
  // Repeated registration is harmless, so callers need no set-up call before the first map.
  GDALAllRegister();
  GDALDriver* found = GetGDALDriverManager()->GetDriverByName(name);
  if (found == nullptr) throw recordio::FatalError(std::string("GDAL has no driver ") + name);
  return found;
}

// The GDAL dataset of the map in memory, from which both files are copied.
Dataset memory_map(const recordio::RasterHeader& grid, const DepthMap& values,
                   const std::string& crs, const std::string& description) {
  Dataset map(driver("MEM")->Create("", grid.ncols, grid.nrows, 1, GDT_Float64, nullptr));
  if (!map) throw recordio::FatalError("cannot create a map in memory");
  // north-up: the origin is the north-west corner, rows run south
  double transform[6] = {
      grid.xllcorner, grid.cellsize, 0, grid.yllcorner + grid.nrows * grid.cellsize, 0,
      -grid.cellsize};
  // With yllcorner 2000 and 100 rows of cell size 5 the origin lies at 2500, and each row steps 5
  // to the south.
  map->SetGeoTransform(transform);
  if (!crs.empty()) {
    OGRSpatialReference reference;
    if (reference.SetFromUserInput(crs.c_str()) != OGRERR_NONE)
      throw recordio::FatalError("coordinate system \"" + crs + "\" is not known to GDAL");
    map->SetSpatialRef(&reference);
  }
  GDALRasterBand* band = map->GetRasterBand(1);
  band->SetNoDataValue(kMapNoData);
  band->SetDescription(description.c_str());
  // RasterIO takes one non-const buffer type for reading and writing; GF_Write only reads from it.
  // values must hold ncols * nrows cells.
  if (band->RasterIO(GF_Write, 0, 0, grid.ncols, grid.nrows, const_cast<double*>(values.data()),
                     grid.ncols, grid.nrows, GDT_Float64, 0, 0, nullptr) != CE_None)
    throw recordio::FatalError("cannot fill the map \"" + description + "\"");
  return map;
}

void copy_map(GDALDataset* map, const char* driver_name, const std::filesystem::path& path,
              char** options) {
  // FALSE lets the driver adapt what its format cannot hold exactly. The copy is closed at the end
  // of this function, which completes the file on disk.
  Dataset copy(driver(driver_name)
                   ->CreateCopy(path.string().c_str(), map, FALSE, options, nullptr, nullptr));
  if (!copy) throw recordio::FatalError("cannot write \"" + path.string() + "\"");
}

}  // namespace

void write_map(const std::filesystem::path& stem, const recordio::RasterHeader& grid,
               const DepthMap& values, const std::string& crs, const std::string& description) {
  Dataset map = memory_map(grid, values, crs, description);
  char** tiff_options = nullptr;
  tiff_options = CSLSetNameValue(tiff_options, "COMPRESS", "DEFLATE");
  tiff_options = CSLSetNameValue(tiff_options, "TILED", "YES");
  // The ending is appended as text rather than set as an extension, so a stem ending in "0.5"
  // keeps its ".5".
  copy_map(map.get(), "GTiff", stem.string() + ".tif", tiff_options);
  CSLDestroy(tiff_options);
  // The ASCII twin is the plain six-line raster: no side file of GDAL's own metadata.
  char** ascii_options = CSLSetNameValue(nullptr, "DECIMAL_PRECISION", "4");
  // The setting is limited to this thread; passing a null value afterwards removes it again.
  CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
  copy_map(map.get(), "AAIGrid", stem.string() + ".asc", ascii_options);
  CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr);
  CSLDestroy(ascii_options);
}

}  // namespace floodens
