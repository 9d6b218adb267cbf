#include "sheetflow/solver/sweep_workspace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheetflow/model.h"
#include "sheetflow/solver/run_independence.h"

namespace sheetflow::solver_detail {
namespace {

using recordio::Grid2;

bool is_cell(const Grid2<CellOpenFractions>& open, int i, int j) {
  return i >= open.lo1() && i <= open.hi1() && j >= open.lo2() && j <= open.hi2();
}

// Marks the first and last cell of every row run and column run; a cell in no run of a
// direction is neither.
void mark_run_ends(const Model& model, Grid2<CellOpenFractions>& open) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  for (int k = 1; k <= rc.NDX1; ++k) {
    const int j = a.NDX(k);
    if (is_cell(open, a.NDXX(k, 1), j)) open(a.NDXX(k, 1), j).first_in_row_run = true;
    if (is_cell(open, a.NDXX(k, 2), j)) open(a.NDXX(k, 2), j).last_in_row_run = true;
  }
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int i = a.NDY(k);
    if (is_cell(open, i, a.NDYY(k, 1))) open(i, a.NDYY(k, 1)).first_in_column_run = true;
    if (is_cell(open, i, a.NDYY(k, 2))) open(i, a.NDYY(k, 2)).last_in_column_run = true;
  }
}

// Receiving open fraction towards each side: the neighbour's, or the cell's own at the end
// of its run (and at the margin of the array, which no run reaches).
void set_neighbour_fractions(Grid2<CellOpenFractions>& open) {
  const int i0 = open.lo1(), i1 = open.hi1(), j0 = open.lo2(), j1 = open.hi2();
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      CellOpenFractions& o = open(i, j);
      o.own_west = o.first_in_row_run || i == i0;
      o.own_east = o.last_in_row_run || i == i1;
      o.own_south = o.first_in_column_run || j == j0;
      o.own_north = o.last_in_column_run || j == j1;
    }
  }
}

// Marks the plain cells (see CellOpenFractions::plain). Cells at the margin of the array,
// whose faces are not all on the face lattice, are never plain.
void mark_plain_cells(const Model& model, SweepWorkspace& ws) {
  Grid2<CellOpenFractions>& open = ws.open;
  const FaceCodes& code = model.a.face_code;
  auto fully_open = [&](int i, int j) { return open(i, j).p == 1.0 && open(i, j).sqrt_p == 1.0; };
  auto no_structure = [&](int fi, int fj) {
    return (code.x.holds(fi, fj) || code.y.holds(fi, fj)) && code(fi, fj) == 0;
  };
  for (int j = open.lo2() + 1; j < open.hi2(); ++j) {
    for (int i = open.lo1() + 1; i < open.hi1(); ++i) {
      CellOpenFractions& o = open(i, j);
      o.plain = fully_open(i, j) && ws.first_break(i, j) == 0 &&
                (o.own_west || fully_open(i - 1, j)) && (o.own_east || fully_open(i + 1, j)) &&
                (o.own_south || fully_open(i, j - 1)) && (o.own_north || fully_open(i, j + 1)) &&
                no_structure(2 * i - 1, 2 * j) && no_structure(2 * i + 1, 2 * j) &&
                no_structure(2 * i, 2 * j - 1) && no_structure(2 * i, 2 * j + 1);
    }
  }
}

// Marks the cells that may be at rest (see CellOpenFractions::may_rest). Structure codes are
// only ever cleared during a run, so a cell that may rest keeps that state.
void mark_cells_that_may_rest(const Model& model, SweepWorkspace& ws) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  Grid2<CellOpenFractions>& open = ws.open;
  Grid2<std::uint8_t> in_run(open.lo1(), open.hi1(), open.lo2(), open.hi2(), 0);
  for (int k = 1; k <= rc.NDX1; ++k) {
    for (int i = a.NDXX(k, 1); i <= a.NDXX(k, 2); ++i) {
      if (is_cell(open, i, a.NDX(k))) in_run(i, a.NDX(k)) = 1;
    }
  }
  for (int k = 1; k <= rc.NDY1; ++k) {
    for (int j = a.NDYY(k, 1); j <= a.NDYY(k, 2); ++j) {
      if (is_cell(open, a.NDY(k), j)) in_run(a.NDY(k), j) = 1;
    }
  }
  const FaceCodes& code = a.face_code;
  auto no_structure = [&](int fi, int fj) {
    return (code.x.holds(fi, fj) || code.y.holds(fi, fj)) && code(fi, fj) == 0;
  };
  auto usable = [&](int i, int j) {
    const CellOpenFractions& o = open(i, j);
    return std::isfinite(o.p) && o.p > 0.0 && std::isfinite(o.sqrt_p);
  };
  for (int j = open.lo2(); j <= open.hi2(); ++j) {
    for (int i = open.lo1(); i <= open.hi1(); ++i) {
      CellOpenFractions& o = open(i, j);
      if (in_run(i, j) == 0) {
        o.may_rest = o.in_no_run = true;
        continue;
      }
      const bool margin = i == open.lo1() || i == open.hi1() || j == open.lo2() || j == open.hi2();
      o.may_rest = !margin && ws.first_break(i, j) == 0 && usable(i, j) && usable(i - 1, j) &&
                   usable(i + 1, j) && usable(i, j - 1) && usable(i, j + 1) &&
                   no_structure(2 * i - 1, 2 * j) && no_structure(2 * i + 1, 2 * j) &&
                   no_structure(2 * i, 2 * j - 1) && no_structure(2 * i, 2 * j + 1);
    }
  }
}

// Whether the cells first .. last of a line (a row when along_rows, else a column) all lie in
// the array and are plain.
bool plain_line(const Grid2<CellOpenFractions>& open, int line, int first, int last,
                bool along_rows) {
  if (first > last) return false;
  for (int p = first; p <= last; ++p) {
    const int i = along_rows ? p : line, j = along_rows ? line : p;
    if (!is_cell(open, i, j) || !open(i, j).plain) return false;
  }
  return true;
}

void mark_plain_runs(const Model& model, SweepWorkspace& ws) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  ws.row_run_plain.resize(1, rc.NDX1, 0);
  for (int k = 1; k <= rc.NDX1; ++k) {
    ws.row_run_plain(k) = plain_line(ws.open, a.NDX(k), a.NDXX(k, 1), a.NDXX(k, 2), true);
  }
  ws.column_run_plain.resize(1, rc.NDY1, 0);
  for (int k = 1; k <= rc.NDY1; ++k) {
    ws.column_run_plain(k) = plain_line(ws.open, a.NDY(k), a.NDYY(k, 1), a.NDYY(k, 2), false);
  }
}

// Whether the runs let the faces across them read the march's depths where it left them:
// for each face list m of the row runs, whether the cells its faces join (cells
// (NUYY(m, 1) - 1) / 2 .. (NUYY(m, 2) + 1) / 2 of row NUY(m) / 2) lie all in column runs (1)
// or none of them (0); a list with some of each leaves it false.
void mark_lists_in_column_runs(const Model& model, SweepWorkspace& ws) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  ws.march_depths_stay_in_D = false;
  ws.list_in_column_runs.resize(1, std::max(rc.NU, 1), 0);
  if (!ws.runs_independent) return;
  const Grid2<CellOpenFractions>& open = ws.open;
  std::vector<std::uint8_t> in_column_run(
      static_cast<std::size_t>(open.hi1() - open.lo1() + 1) * (open.hi2() - open.lo2() + 1), 0);
  auto slot = [&](int i, int j) {
    return static_cast<std::size_t>(i - open.lo1()) +
           static_cast<std::size_t>(open.hi1() - open.lo1() + 1) * (j - open.lo2());
  };
  for (int k = 1; k <= rc.NDY1; ++k) {
    for (int j = a.NDYY(k, 1); j <= a.NDYY(k, 2); ++j) in_column_run[slot(a.NDY(k), j)] = 1;
  }
  for (int m = 1; m <= rc.NU; ++m) {
    const int j = a.NUY(m) / 2;
    const int first = (a.NUYY(m, 1) - 1) / 2, last = (a.NUYY(m, 2) + 1) / 2;
    const std::uint8_t in = in_column_run[slot(first, j)];
    for (int i = first + 1; i <= last; ++i) {
      if (in_column_run[slot(i, j)] != in) return;
    }
    ws.list_in_column_runs(m) = in;
  }
  ws.march_depths_stay_in_D = true;
}

// Gathers the marked cells of `mask` (cell array shape of `open`) into spans, row by row.
SpansByRow spans_of_marked_cells(const Grid2<CellOpenFractions>& open,
                                 const std::vector<std::uint8_t>& mask) {
  const int columns = open.hi1() - open.lo1() + 1;
  SpansByRow rows;
  rows.first_row = open.lo2();
  rows.start.reserve(static_cast<std::size_t>(open.hi2() - open.lo2() + 2));
  for (int j = open.lo2(); j <= open.hi2(); ++j) {
    rows.start.push_back(static_cast<int>(rows.spans.size()));
    const std::size_t row = static_cast<std::size_t>(j - open.lo2()) * columns;
    for (int c = 0; c < columns; ++c) {
      if (mask[row + c] == 0) continue;
      const int from = c;
      while (c + 1 < columns && mask[row + c + 1] != 0) ++c;
      rows.spans.push_back({open.lo1() + from, open.lo1() + c});
    }
  }
  rows.start.push_back(static_cast<int>(rows.spans.size()));
  return rows;
}

// The spans of the sweeps by rows (see SweepWorkspace), and their blocks of column runs.
void list_row_spans(const Model& model, SweepWorkspace& ws) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const Grid2<CellOpenFractions>& open = ws.open;
  const std::size_t columns = static_cast<std::size_t>(open.hi1() - open.lo1() + 1);
  std::vector<std::uint8_t> mask(columns * (open.hi2() - open.lo2() + 1), 0);
  auto mark = [&](int i, int j) {
    if (is_cell(open, i, j)) mask[(i - open.lo1()) + columns * (j - open.lo2())] = 1;
  };
  // Face ii of list m lies north of the cell on row (ii - 1) / 2 of column NVX(m) / 2.
  for (int m = 1; m <= rc.NV; ++m) {
    for (int ii = a.NVXX(m, 1); ii <= a.NVXX(m, 2); ii += 2) mark(a.NVX(m) / 2, (ii - 1) / 2);
  }
  ws.north_faces_of_column_runs = spans_of_marked_cells(open, mask);
  std::fill(mask.begin(), mask.end(), 0);
  for (int k = 1; k <= rc.NDY1; ++k) {
    for (int j = a.NDYY(k, 1); j <= a.NDYY(k, 2); ++j) mark(a.NDY(k), j);
  }
  ws.column_run_cells = spans_of_marked_cells(open, mask);
  ws.column_blocks.assign(
      static_cast<std::size_t>(column_block_slots(rc.NDY1, kBandsOfColumnBlocks)), {});
}

// Chains the break records of each inflow cell in ascending record order.
void index_break_records(const Model& model, SweepWorkspace& ws) {
  const Grid2<int>& table = model.a.dike_table;
  ws.first_break.fill(0);
  for (int k = model.rc.dike_flag; k >= 1; --k) {
    const int i = table(k, 1);
    const int j = table(k, 2);
    ws.next_break(k) = 0;
    if (!is_cell(ws.open, i, j)) continue;
    ws.next_break(k) = ws.first_break(i, j);
    ws.first_break(i, j) = k;
  }
}

}  // namespace

void build_sweep_workspace(const Model& model, SweepWorkspace& ws) {
  const Grid2<double>& cover = model.a.cover;
  const bool resized = ws.open.lo1() != cover.lo1() || ws.open.hi1() != cover.hi1() ||
                       ws.open.lo2() != cover.lo2() || ws.open.hi2() != cover.hi2();
  if (resized) {
    ws.open.resize(cover.lo1(), cover.hi1(), cover.lo2(), cover.hi2());
    ws.first_break.resize(cover.lo1(), cover.hi1(), cover.lo2(), cover.hi2(), 0);
  }
  const int dikes = model.rc.dike_flag > 0 ? model.rc.dike_flag : 1;
  if (ws.next_break.size() < dikes) ws.next_break.resize(1, dikes, 0);

  for (int j = cover.lo2(); j <= cover.hi2(); ++j) {
    for (int i = cover.lo1(); i <= cover.hi1(); ++i) {
      CellOpenFractions& o = ws.open(i, j);
      o = CellOpenFractions{};
      o.p = 1.0 - cover(i, j);
      o.sqrt_p = std::sqrt(o.p);
    }
  }
  mark_run_ends(model, ws.open);
  set_neighbour_fractions(ws.open);
  index_break_records(model, ws);
  mark_plain_cells(model, ws);
  mark_plain_runs(model, ws);
  mark_cells_that_may_rest(model, ws);
  size_resting_ground(ws.resting, cover.hi1() - cover.lo1() + 1, cover.hi2() - cover.lo2() + 1);
  const RunLists runs = examine_run_lists(model);
  ws.runs_independent = runs.independent;
  ws.runs_hold_same_cells = runs.same_cells;
  mark_lists_in_column_runs(model, ws);
  list_row_spans(model, ws);
}

}  // namespace sheetflow::solver_detail
