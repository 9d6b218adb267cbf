#include "sheetflow/setup/control_grids.h"

namespace sheetflow {

namespace {

constexpr double kLevelMargin = 0.10000000149011612;

// A raster cell that marks nothing: zero or the no-data code.
bool is_unmarked(double v, double nodata) { return v == 0.0 || v == nodata; }

// A weir of crest `v` on one face: a new face takes the crest, then every weir face (new or
// from an earlier raster) averages the crest in; each time the level is raised above the
// ground of the cell (Za) and of its neighbour across the face (Zb).
void place_weir(ModelArrays& a, int column, int row, double width, double v, double Za,
                double Zb) {
  int& code = a.face_code(column, row);
  double& level = a.face_level[1](column, row);
  auto raise = [&] {
    if (level < Za) level = Za + kLevelMargin;
    if (level < Zb) level = Zb + kLevelMargin;
  };
  if (code == 0) {
    code = 2;
    a.face_width[1](column, row) = width;
    level = v;
    raise();
  }
  if (code == 2) {
    level = (v + level) / 2;
    raise();
  }
}

// An opening across the x face to the neighbour (In, J) of river cell (I, J).
void place_river_face(ModelArrays& a, int column, int row, int I, int In, int J, double cell_dy) {
  int& code = a.face_code(column, row);
  if (code != 0 && code != 2) return;
  code = code == 0 ? 1 : 5;
  a.face_width[0](column, row) = cell_dy;
  a.face_level[0](column, row) = (a.Z(I, J) + a.Z(In, J)) / 2;
}

}  // namespace

OutsideFaces outside_faces(const Grid2<double>& raster, int I, int J, int ncols, int nrows,
                           double nodata) {
  const bool has_west = I > 1;
  const bool has_east = I < ncols;
  const bool has_south = J > 1;
  const bool has_north = J < nrows;
  // A missing neighbour drops its term: it counts as true in the conjunction.
  auto out = [&](bool exists, int i, int j) { return !exists || raster(i, j) == nodata; };
  OutsideFaces f;
  f.east = out(has_east, I + 1, J) && out(has_east && has_north, I + 1, J + 1);
  f.west = out(has_west, I - 1, J) && out(has_west && has_north, I - 1, J + 1);
  f.north = out(has_north, I, J + 1);
  f.south = out(has_south && has_west, I - 1, J - 1) && out(has_south, I, J - 1) &&
            out(has_south && has_east, I + 1, J - 1);
  return f;
}

void place_control_raster(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double nodata = rc.NODATA_value;
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      const double v = a.raster_buffer(I, J);
      if (is_unmarked(v, nodata)) continue;
      const OutsideFaces f = outside_faces(a.raster_buffer, I, J, rc.ncols, rc.nrows, nodata);
      const double Z = a.Z(I, J);
      if (f.east) place_weir(a, 2 * I + 1, 2 * J, rc.cell_dy, v, Z, a.Z(I + 1, J));
      if (f.west) place_weir(a, 2 * I - 1, 2 * J, rc.cell_dy, v, Z, a.Z(I - 1, J));
      if (f.north) place_weir(a, 2 * I, 2 * J + 1, rc.cell_dx, v, Z, a.Z(I, J + 1));
      if (f.south) place_weir(a, 2 * I, 2 * J - 1, rc.cell_dx, v, Z, a.Z(I, J - 1));
    }
  }
}

void place_river_raster(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double nodata = rc.NODATA_value;
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      if (is_unmarked(a.raster_buffer(I, J), nodata)) continue;
      place_river_face(a, 2 * I + 1, 2 * J, I, I + 1, J, rc.cell_dy);
      place_river_face(a, 2 * I - 1, 2 * J, I, I - 1, J, rc.cell_dy);
    }
  }
}

}  // namespace sheetflow
