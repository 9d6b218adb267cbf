#include "sheetflow/check_layers/check_features.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sheetflow/domain_cells.h"
#include "sheetflow/setup/inner_boundary_faces.h"

namespace sheetflow::check_layers {

namespace {

const char* const kKindNames[] = {"", "opening", "weir", "gate", "culvert"};

// Which cells the sweeps work on: bit 1 for the cells of the row runs (the x sweep), bit 2
// for those of the column runs (the y sweep). A valid cell in the last row or column of the
// grid lies in runs of one direction only.
constexpr char kInRowRun = 1;
constexpr char kInColumnRun = 2;

Grid2<char> run_mask(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  Grid2<char> inside(0, rc.ncols + 2, 0, rc.nrows + 2, 0);
  for (int k = 1; k <= rc.NDX1; ++k) {
    for (int I = a.NDXX(k, 1); I <= a.NDXX(k, 2); ++I) inside(I, a.NDX(k)) |= kInRowRun;
  }
  for_each_domain_cell(model, [&](int I, int J) { inside(I, J) |= kInColumnRun; });
  return inside;
}

bool is_inside(const Grid2<char>& inside, int I, int J, char runs) {
  return I >= inside.lo1() && I <= inside.hi1() && J >= inside.lo2() && J <= inside.hi2() &&
         (inside(I, J) & runs) != 0;
}

// The two cells beside a face and the face's ends: an x face (2I+1, 2J) lies between cells
// (I, J) and (I+1, J) on the line x = xllcorner + I * cell_dx, a y face (2I, 2J+1) between
// (I, J) and (I, J+1) on y = yllcorner + J * cell_dy.
struct FacePlace {
  int I1, J1, I2, J2;
  Point from, to;
};

FacePlace place_face(const RunControl& rc, bool x_face, int i, int j) {
  const int I = i / 2, J = j / 2;
  if (x_face) {
    const double x = rc.xllcorner + I * rc.cell_dx;
    return {I, J, I + 1, J, {x, rc.yllcorner + (J - 1) * rc.cell_dy},
            {x, rc.yllcorner + J * rc.cell_dy}};
  }
  const double y = rc.yllcorner + J * rc.cell_dy;
  return {I, J, I, J + 1, {rc.xllcorner + (I - 1) * rc.cell_dx, y},
          {rc.xllcorner + I * rc.cell_dx, y}};
}

double highest_ground(const Model& model) {
  double highest = -std::numeric_limits<double>::infinity();
  for_each_domain_cell(model, [&](int I, int J) { highest = std::max(highest, model.a.Z(I, J)); });
  return highest;
}

// The faces of one kind (x or y) carrying a structure code and a model cell on at least one
// side: structure kinds between two model cells, type-1 faces with a cell outside the runs across them on one side (the row runs for
// x faces, the column runs for y faces) as open boundary faces.
void collect_faces(const Model& model, const Grid2<char>& inside, bool x_face, double top,
                   CheckFeatures& out) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const FacePlane<int>& codes = x_face ? a.face_code.x : a.face_code.y;
  for (int J = 0; J <= rc.nrows + 1; ++J) {
    for (int I = 0; I <= rc.ncols + 1; ++I) {
      const int i = x_face ? 2 * I + 1 : 2 * I;
      const int j = x_face ? 2 * J : 2 * J + 1;
      if (!codes.holds(i, j)) continue;
      const int code = codes(i, j);
      if (code == 0) continue;
      const FacePlace p = place_face(rc, x_face, i, j);
      const char runs = x_face ? kInRowRun : kInColumnRun;
      const bool first_in = is_inside(inside, p.I1, p.J1, runs);
      const bool second_in = is_inside(inside, p.I2, p.J2, runs);
      // A face with no model cell on either side carries nothing the run uses.
      if (!first_in && !second_in) continue;
      for (int kind = 1; kind <= 4; ++kind) {
        if (!code_holds_kind(code, kind)) continue;
        const double level = a.face_level[static_cast<std::size_t>(kind - 1)](i, j);
        const double width = a.face_width[static_cast<std::size_t>(kind - 1)](i, j);
        if (kind == 1 && first_in != second_in) {
          const char* side = x_face ? (second_in ? "west" : "east") : (second_in ? "south" : "north");
          out.open_faces.push_back({side, level, width, x_face, i, j, p.from, p.to});
          continue;
        }
        // A weir whose crest stands above all the ground of the model holds water back as a
        // wall does.
        const std::string name = kind == 2 && level >= top ? "wall" : kKindNames[kind];
        out.structures.push_back(
            {name, kind, level, width, a.face_coefficient(i, j), x_face, i, j, p.from, p.to});
      }
    }
  }
}

Point cell_centre(const RunControl& rc, int I, int J) {
  return {rc.xllcorner + (I - 0.5) * rc.cell_dx, rc.yllcorner + (J - 0.5) * rc.cell_dy};
}

double ground_at(const Model& model, int I, int J) {
  const Grid2<double>& Z = model.a.Z;
  if (I < Z.lo1() || I > Z.hi1() || J < Z.lo2() || J > Z.hi2()) return 0.0;
  return Z(I, J);
}

int cell_containing(double v, double origin, double side) {
  const double cells = std::floor((v - origin) / side);
  if (!(std::fabs(cells) < 1e9)) return 0;
  return static_cast<int>(cells) + 1;
}

SiteFeature site(const Model& model, int number, int I, int J) {
  return {number, {}, I, J, cell_centre(model.rc, I, J), ground_at(model, I, J)};
}

void collect_stations(const Model& model, CheckFeatures& out) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  for (int s = 1; s <= rc.station_output_count; ++s) {
    SiteFeature f = site(model, s, a.IA(s), a.IB(s));
    const std::string& name = a.station_name(s);
    f.name = name.substr(0, name.find_last_not_of(' ') + 1);
    out.stations.push_back(f);
  }
  for (int p = 1; p <= rc.pump_flag; ++p) out.pumps.push_back(site(model, p, a.npum(p, 1), a.npum(p, 2)));
}

// Gauges (rain modes 1 to 4) stand at their own position, which the nearest-gauge map and the
// kriging measure from; point inflows (rain mode 0 with the source switch) enter at their cell.
void collect_gauges_and_inflows(const Model& model, CheckFeatures& out) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const bool gauges = rc.rain_mode >= 1 && rc.rain_mode <= 4;
  const bool inflows = rc.rain_mode == 0 && rc.source_switch != 0;
  for (int k = 1; k <= rc.station_flag; ++k) {
    if (gauges) {
      // A gauge has no cell of its own: the one its position falls in (a gauge given by cell
      // stands at that cell's lower-left corner).
      const double x = a.station_x(k), y = a.station_y(k);
      SiteFeature f = site(model, k, cell_containing(x, rc.xllcorner, rc.cell_dx),
                           cell_containing(y, rc.yllcorner, rc.cell_dy));
      f.at = {x, y};
      out.gauges.push_back(f);
    } else if (inflows) {
      out.inflows.push_back(site(model, k, a.ireg(1, k), a.ireg(2, k)));
    }
  }
  if (rc.rain_mode != 1 && rc.rain_mode != 3) return;
  for (int k = 1; k <= rc.station_flag; ++k) out.gauge_areas.push_back({k, {}});
  for_each_domain_cell(model, [&](int I, int J) {
    const int s = a.cell_station(I, J);
    if (s < 1 || s > rc.station_flag) return;
    out.gauge_areas[static_cast<std::size_t>(s - 1)].cells.push_back({I, J, a.Z(I, J), 0.0, 0.0, {}});
  });
}

void collect_breaks(const Model& model, CheckFeatures& out) {
  static const char* const kSides[] = {"", "west", "south", "east", "north"};
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const bool takes_inflow = rc.rain_mode == 0 || rc.rain_mode == 3 || rc.rain_mode == 4;
  for (int k = 1; k <= rc.dike_flag; ++k) {
    const int I = a.dike_table(k, 1);
    const int J = a.dike_table(k, 2);
    const Point ll = cell_lower_left(rc, I, J);
    const Point ur = cell_upper_right(rc, I, J);
    const std::string& file = a.dike_name(k);
    const int count = std::clamp(a.dike_table(k, 3), 0, 4);
    for (int f = 1; f <= count; ++f) {
      const int code = a.dike_table(k, 3 + f);
      if (code < 1 || code > 4) continue;
      BreakFaceFeature b{k, file.substr(0, file.find_last_not_of(' ') + 1), I, J, kSides[code],
                         a.dike_width(k), takes_inflow, ll, ur};
      if (code == 1) b.to = {ll.x, ur.y};
      if (code == 2) b.to = {ur.x, ll.y};
      if (code == 3) b.from = {ur.x, ll.y};
      if (code == 4) b.from = {ll.x, ur.y};
      out.break_faces.push_back(b);
    }
  }
}

}  // namespace

Point cell_lower_left(const RunControl& rc, int I, int J) {
  return {rc.xllcorner + (I - 1) * rc.cell_dx, rc.yllcorner + (J - 1) * rc.cell_dy};
}

Point cell_upper_right(const RunControl& rc, int I, int J) {
  return {rc.xllcorner + I * rc.cell_dx, rc.yllcorner + J * rc.cell_dy};
}

CheckFeatures collect_check_features(const Model& model) {
  CheckFeatures out;
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const Grid2<char> inside = run_mask(model);
  static const char* const kSweeps[] = {"", "x", "y", "both"};
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      const char runs = inside(I, J);
      if (runs == 0) continue;
      out.cells.push_back({I, J, a.Z(I, J), a.xman(I, J), a.cover(I, J), kSweeps[int(runs)]});
    }
  }
  const double top = highest_ground(model);
  collect_faces(model, inside, true, top, out);
  collect_faces(model, inside, false, top, out);
  collect_stations(model, out);
  collect_gauges_and_inflows(model, out);
  collect_breaks(model, out);
  return out;
}

}  // namespace sheetflow::check_layers
