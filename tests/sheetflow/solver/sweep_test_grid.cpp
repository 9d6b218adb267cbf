/*
 * Builds the set-up of small solver grids. fill_runs turns a cell predicate into row and column
 * runs, stores their counts in the run control, allocates the arrays for those counts and only
 * then fills them. set_structure writes into the same arrays, so it must come after fill_runs,
 * while a variant overwrites run-control values that set_plane_controls has put in place.
 */
#include "sweep_test_grid.h"

#include <array>
#include <vector>

namespace sheetflow::sweep_test {

void fill_runs(Model& m, int ncols, int nrows, Lists lists,
               const std::function<bool(int i, int j)>& valid) {
  auto inside = [&](int i, int j) {
    // The bounds are tested first, so valid is not asked about cells off the grid and the searches
    // below stop at its edges.
    return i >= 1 && i <= ncols && j >= 1 && j <= nrows && valid(i, j);
  };
  const int cut_east = lists == Lists::edge_cut || lists == Lists::east_cut ? 1 : 0;
  const int cut_north = lists == Lists::edge_cut || lists == Lists::north_cut ? 1 : 0;
  std::vector<std::array<int, 3>> rows, columns;  // line, first, last
  for (int j = 1; j <= nrows; ++j) {
    for (int i = 1; i <= ncols; ++i) {
      if (!inside(i, j) || inside(i - 1, j)) continue;
      int last = i;
      while (inside(last + 1, j)) ++last;
      // With 23 columns a run from 11 to 23 becomes 11 to 22, and one of cell 23 alone becomes
      // empty and is dropped.
      if (last == ncols) last -= cut_east;
      if (last >= i) rows.push_back({j, i, last});
    }
  }
  for (int i = 1; i <= ncols; ++i) {
    for (int j = 1; j <= nrows; ++j) {
      if (!inside(i, j) || inside(i, j - 1)) continue;
      int last = j;
      while (inside(i, last + 1)) ++last;
      if (last == nrows) last -= cut_north;
      if (last >= j) columns.push_back({i, j, last});
    }
  }
  RunControl& rc = m.rc;
  rc.ncols = ncols;
  rc.nrows = nrows;
  rc.NDX1 = rc.NU = static_cast<int>(rows.size());
  rc.NDY1 = rc.NV = static_cast<int>(columns.size());
  allocate_model_arrays(m);
  // Each run's cells (line, first, last) and the faces between them on the grid of doubled
  // indices: the same for row runs and column runs.
  auto fill = [](const std::vector<std::array<int, 3>>& runs, Array1<int>& line,
                 Grid2<int>& cells, Array1<int>& face_line, Grid2<int>& faces) {
    for (int k = 1; k <= static_cast<int>(runs.size()); ++k) {
      const auto& [l, first, last] = runs[k - 1];
      line(k) = l;
      cells(k, 1) = first;
      cells(k, 2) = last;
      face_line(k) = 2 * l;
      // The east face of cell i is 2 * i + 1, so cells 3 to 6 give faces 7 to 11; the single cell
      // 5 gives 11 to 9, an empty range.
      faces(k, 1) = 2 * first + 1;
      faces(k, 2) = 2 * last - 1;
    }
  };
  ModelArrays& a = m.a;
  fill(rows, a.NDX, a.NDXX, a.NUY, a.NUYY);
  fill(columns, a.NDY, a.NDYY, a.NVX, a.NVXX);
}

void set_plane_controls(RunControl& rc) {
  rc.cell_dx = rc.cell_dy = rc.cellsize = 10.0;
  rc.time_step = 1.0;
  rc.theta = 0.5;
  rc.minimum_depth = 0.001;
  rc.structure_weight = 0.5;
  rc.flow_limit = 5.0;
  rc.dike_coefficient = 0.8;
  rc.slope_limit = 0.05;
  rc.ground_level_limit = 29.5;
  rc.level_threshold = 4500.0;
  rc.sign_factor = -1.0;
  rc.solver_index_limit = 3;
}

std::vector<Variant> plane_variants(std::initializer_list<Variant> more) {
  std::vector<Variant> all = {
      {"as made", [](RunControl&) {}},
      {"very deep water", [](RunControl& rc) { rc.level_threshold = 0.2; }},
      {"velocities at the flow limit", [](RunControl& rc) { rc.flow_limit = 0.02; }},
      {"fast flow across small cells",
       [](RunControl& rc) {
         // At 1 s steps, 0.5 m/s now crosses a cell, well under the 5 m/s limit; a 10 m cell would
         // take 10 m/s.
         rc.cell_dx = rc.cell_dy = 0.5;
         rc.slope_limit = 1e9;
       }},
      {"no steep ground",
       [](RunControl& rc) {
         rc.slope_limit = 1e9;
         rc.ground_level_limit = 1e9;
       }},
  };
  all.insert(all.end(), more);
  return all;
}

// The slot is in doubled indices: (11, 2 * j) is the east face of cell (5, j).
void set_structure(Model& m, int fi, int fj, int code, double level, double width) {
  m.a.face_code(fi, fj) = code;
  for (int kind = 0; kind < 4; ++kind) {
    m.a.face_level[kind](fi, fj) = level + 0.1 * kind;
    m.a.face_width[kind](fi, fj) = width;
  }
  m.a.face_coefficient(fi, fj) = 0.45;
}

}  // namespace sheetflow::sweep_test
