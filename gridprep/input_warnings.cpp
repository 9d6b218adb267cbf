/*
 * Checks inputs that read correctly but may not fit together, and either warns or throws. The
 * headers of area rasters collect in one static list while the area lists of the parameter file
 * are read, which is before the terrain is opened. check_area_rasters then drains that list
 * against the terrain header, so it has to run after the last area is noted and before the area
 * fields are cut to the terrain's size. The other warnings keep no state and judge only the values
 * passed to them.
 */
#include "gridprep/input_warnings.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "gridprep/files.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"

namespace gridprep {

namespace {

struct NotedArea {
  std::string name;
  RasterHeader header;
};

// A static inside the function is built on first use and lives between the noting and the checking
// calls. Access takes no lock, so both must happen on one thread.
std::vector<NotedArea>& noted_areas() {
  static std::vector<NotedArea> areas;
  return areas;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);  // 32-bit reals: 7 digits
  return text;
}

// Area names arrive as 20-character fields padded with blanks; inner blanks stay, and a name of
// blanks alone becomes empty.
std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

void note_area_raster(const std::string& name, const RasterHeader& header) {
  noted_areas().push_back({trimmed(name), header});
}

void check_area_rasters(const RasterHeader& dtm) {
  std::vector<NotedArea> areas;
  // The swap empties the shared list before anything can throw, so a refused raster leaves no
  // entries behind for a later run in the same process.
  areas.swap(noted_areas());
  for (const NotedArea& area : areas) {
    const RasterHeader& h = area.header;
    const std::string at = recordio::record_place(area.name, kAreaUnit, 1);
    // Size is tested first because the distance sums below use the terrain's counts for both
    // rasters.
    if (h.ncols != dtm.ncols || h.nrows != dtm.nrows) {
      throw recordio::FatalError(
          at + ": the area raster has " + std::to_string(h.ncols) + " x " +
          std::to_string(h.nrows) + " cells, the terrain " + std::to_string(dtm.ncols) + " x " +
          std::to_string(dtm.nrows) +
          ": an area raster must lie on the terrain's grid, cell for cell; resample it onto "
          "the terrain's extent and cell size (gdalwarp -te and -tr)");
    }
    if (h.xllcorner == dtm.xllcorner && h.yllcorner == dtm.yllcorner &&
        h.cellsize == dtm.cellsize)
      continue;
    // Cells are matched by column and row number: that is the same place while the centres
    // of the farthest cells stay within half a terrain cell of the terrain's.
    const double size_error = std::fabs(static_cast<double>(h.cellsize) - dtm.cellsize);
    // The corner shift plus the cell size error built up over the ncols - 0.5 cells from the
    // corner to the farthest centre. With 100 columns of 10, an area cellsize of 10.01 and a
    // corner 2 off give 2 + 0.01 * 99.5 = 2.995, under the limit of 5, so only a warning follows.
    // Absolute values are added, so shifts of opposite sign do not cancel.
    const double dx = std::fabs(static_cast<double>(h.xllcorner) - dtm.xllcorner) +
                      size_error * (dtm.ncols - 0.5);
    const double dy = std::fabs(static_cast<double>(h.yllcorner) - dtm.yllcorner) +
                      size_error * (dtm.nrows - 0.5);
    const std::string placement = "its lower-left corner at " + number(h.xllcorner) + ", " +
                                  number(h.yllcorner) + " and cellsize " + number(h.cellsize) +
                                  ", the terrain at " + number(dtm.xllcorner) + ", " +
                                  number(dtm.yllcorner) + " and " + number(dtm.cellsize);
    if (dx >= dtm.cellsize / 2.0 || dy >= dtm.cellsize / 2.0) {
      throw recordio::FatalError(at + ": the area raster has " + placement +
                                 ": its cells would be moved by half a cell or more; resample "
                                 "it onto the terrain's grid (gdalwarp -te and -tr)");
    }
    recordio::warn("area raster \"" + area.name + "\" has " + placement +
                   ": its cells are matched to the terrain's by column and row number, less "
                   "than half a cell away");
  }
}

void warn_if_roughness_not_positive(float xman, const std::string& what) {
  // NaN is not greater than zero either, so it gets the warning too.
  if (xman > 0.0f) return;
  recordio::warn(what + " has a Manning roughness of \"" + number(xman) +
                 "\"; a roughness of zero or less is not a meaningful resistance to flow");
}

void warn_if_grid_size_not_used(float gridsize, float cellsize, int n) {
  // With n == 1 choose_model_grid returns the terrain grid unchanged, so any other answer had no
  // effect.
  if (n != 1 || gridsize == cellsize) return;
  recordio::warn("the grid size answered, \"" + number(gridsize) +
                 "\", is not a whole multiple of the terrain cell size " + number(cellsize) +
                 ": the model grid keeps the terrain's " + number(cellsize) + " cells");
}

void warn_about_edge_cells(const ModelGrid& model) {
  const int ncols = model.header.ncols;
  const int nrows = model.header.nrows;
  // A terrain without columns or rows has no edge cells (and no cells to look at).
  if (ncols < 1 || nrows < 1) return;
  int count = 0;
  int first_i = 0, first_j = 0;
  const auto note = [&](int i, int j) {
    if (!model.is_valid(i, j)) return;
    if (count++ == 0) {
      first_i = i;
      first_j = j;
    }
  };
  for (int j = 1; j <= nrows; ++j) note(ncols, j);
  // Stops before ncols because the loop above has already counted the north-east corner: a fully
  // valid 4 x 3 grid gives 3 + 3 = 6 cells.
  for (int i = 1; i < ncols; ++i) note(i, nrows);
  if (count == 0) return;
  recordio::warn(std::to_string(count) + " valid cell(s) lie in the last column (I = " +
                 std::to_string(ncols) + ") or last row (J = " + std::to_string(nrows) +
                 ", the north edge) of the model grid, the first at I = " +
                 std::to_string(first_i) + ", J = " + std::to_string(first_j) +
                 ": the simulator's sweeps of one direction leave them out, so their depths are "
                 "not meaningful; give the terrain a no-data margin on the north and east edges");
}

}  // namespace gridprep
