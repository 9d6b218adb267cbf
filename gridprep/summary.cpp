/*
 * Prints the closing report of a run on standard error: the model grid's size, its valid cells and
 * runs, then the names of the files. Valid cells are counted here by scanning the grid, but the
 * run counts are taken from the run lists, so those must be built before the call.
 */
#include "gridprep/summary.h"

#include <cstdio>
#include <string>

namespace gridprep {

namespace {

std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

void print_gridprep_summary(const FileNames& names, const ModelGrid& model, const RunLists& runs) {
  const RasterHeader& h = model.header;
  long valid = 0;
  for (int j = 1; j <= h.nrows; ++j) {
    for (int i = 1; i <= h.ncols; ++i) valid += model.is_valid(i, j) ? 1 : 0;
  }
  std::fprintf(stderr,
               "gridprep: finished: model grid of %d x %d cells of %g m, %ld valid, in %d row "
               "runs and %d column runs\n",
               h.ncols, h.nrows, static_cast<double>(h.cellsize), valid, runs.NDX1, runs.NDY1);
  std::fprintf(stderr, "  grid file %s, point list %s\n", trimmed(names.grid_file).c_str(),
               trimmed(names.point_list).c_str());
  // The last name is fixed text; the other five come from names.
  std::fprintf(stderr, "  rasters %s, %s, %s, %s, %s, simulated.grd\n",
               trimmed(names.elevation_raster).c_str(), trimmed(names.roughness_raster).c_str(),
               trimmed(names.cover_raster).c_str(), trimmed(names.column_index_raster).c_str(),
               trimmed(names.row_index_raster).c_str());
  std::fflush(stderr);
}

}  // namespace gridprep
