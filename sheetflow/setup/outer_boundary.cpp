#include "sheetflow/setup/outer_boundary.h"

#include <vector>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// "Deciding the boundary outputs", written before the placement.
constexpr const char* kPlacingBoundaries = "\xb0\xb5\xc3\xe4\xac\xc9\xbf\xe9\xa5\x58\xa7\x50\xc2\x5f";
// "Grid boundary control placed", shown after the maps.
constexpr const char* kBoundariesPlaced =
    "\xae\xe6\xc2\x49\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xa9\xf1\xb8\x6d\xa7\xb9\xa6\xa8";

// A boundary face is a type-1 face: an opening as wide as the face, at the ground level of
// the run's end cell, with that cell's roughness.
void mark_boundary_face(ModelArrays& a, int i2, int j2, double length, double level,
                        double coefficient) {
  a.face_code(i2, j2) = 1;
  a.face_width[0](i2, j2) = length;
  a.face_level[0](i2, j2) = level;
  a.face_coefficient(i2, j2) = coefficient;
}

// Row runs: x faces beyond the west and east ends. An end also opens where the ground does
// not rise toward the edge.
void place_row_run_ends(Model& model, const OpenSides& sides) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  for (int k = 1; k <= rc.NU; ++k) {
    const int r = a.NUY(k);
    const int J = r / 2;
    const int s = a.NUYY(k, 1) / 2;
    const int e = a.NUYY(k, 2) / 2 + 1;
    if (sides.west || a.Z(s, J) <= a.Z(s + 1, J)) {
      mark_boundary_face(a, a.NUYY(k, 1) - 2, r, rc.cell_dy, a.Z(s, J), a.xman(s, J));
    }
    if (sides.east || a.Z(e, J) <= a.Z(e - 1, J)) {
      mark_boundary_face(a, a.NUYY(k, 2) + 2, r, rc.cell_dy, a.Z(e, J), a.xman(e, J));
    }
  }
}

// Column runs: y faces beyond the south and north ends.
void place_column_run_ends(Model& model, const OpenSides& sides) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  for (int k = 1; k <= rc.NV; ++k) {
    const int c = a.NVX(k);
    const int I = c / 2;
    const int s = a.NVXX(k, 1) / 2;
    const int e = a.NVXX(k, 2) / 2 + 1;
    if (sides.south || a.Z(I, s) <= a.Z(I, s + 1)) {
      mark_boundary_face(a, c, a.NVXX(k, 1) - 2, rc.cell_dx, a.Z(I, s), a.xman(I, s));
    }
    if (sides.north || a.Z(I, e) <= a.Z(I, e - 1)) {
      mark_boundary_face(a, c, a.NVXX(k, 2) + 2, rc.cell_dx, a.Z(I, e), a.xman(I, e));
    }
  }
}

// Face codes of the x faces (2I+1, 2J), I = 0 .. ncols, one record per row, then of the
// y faces (2I, 2J+1), I = 1 .. ncols, for J = 0 .. nrows.
void write_direction_maps(const Model& model) {
  const RunControl& rc = model.rc;
  // ncols + 1 x faces in a row: one record per row also for the widest grids.
  const Layout kCodes = recordio::row_layout("({}I8)", rc.ncols + 1);
  const FaceCodes& code = model.a.face_code;
  std::vector<int> row;
  recordio::write_free(kCheckUnit, "u direction");
  for (int J = 1; J <= rc.nrows; ++J) {
    row.clear();
    for (int I = 0; I <= rc.ncols; ++I) row.push_back(code(2 * I + 1, 2 * J));
    recordio::write(kCheckUnit, kCodes, row);
  }
  recordio::write_free(kCheckUnit, "v direction");
  for (int J = 0; J <= rc.nrows; ++J) {
    row.clear();
    for (int I = 1; I <= rc.ncols; ++I) row.push_back(code(2 * I, 2 * J + 1));
    recordio::write(kCheckUnit, kCodes, row);
  }
}

}  // namespace

OpenSides open_sides(int boundary_code) {
  // Indexed by boundary_code: north, west, south, east.
  static const OpenSides kSets[16] = {
      {false, false, false, false}, {true, false, false, false},  {false, true, false, false},
      {false, false, true, false},  {false, false, false, true},  {true, true, false, false},
      {true, false, true, false},   {true, false, false, true},   {false, true, true, false},
      {false, true, false, true},   {false, false, true, true},   {true, true, true, false},
      {true, true, false, true},    {true, false, true, true},    {false, true, true, true},
      {true, true, true, true}};
  if (boundary_code < 1 || boundary_code > 15) return {};
  return kSets[boundary_code];
}

void place_outer_boundaries(Model& model) {
  static const Layout kPlacedLine("(A20)");
  const int boundary_code = model.rc.boundary_code;
  if (boundary_code >= 1 && boundary_code <= 15) {
    recordio::write_free(kCheckUnit, kPlacingBoundaries);
    const OpenSides sides = open_sides(boundary_code);
    place_row_run_ends(model, sides);
    place_column_run_ends(model, sides);
  }
  write_direction_maps(model);
  recordio::write(recordio::kConsole, kPlacedLine, kBoundariesPlaced);
}

}  // namespace sheetflow
