#include "sheetflow/solver/run_independence.h"

#include <vector>

namespace sheetflow::solver_detail {
namespace {

// Cells covered by runs, with a margin of one cell around the real ones.
class CellMask {
 public:
  CellMask(int ncols, int nrows)
      : ncols_(ncols), nrows_(nrows), used_(static_cast<std::size_t>(ncols + 2) * (nrows + 2)) {}

  bool inside(int i, int j) const { return i >= 1 && i <= ncols_ && j >= 1 && j <= nrows_; }
  bool used(int i, int j) const { return used_[index(i, j)] != 0; }

  // Marks a run from (i, j) in steps (di, dj) over `length` cells; false when a cell is
  // outside the grid or already marked.
  bool mark(int i, int j, int di, int dj, int length) {
    for (int n = 0; n < length; ++n, i += di, j += dj) {
      if (!inside(i, j) || used(i, j)) return false;
      used_[index(i, j)] = 1;
    }
    return true;
  }

  bool same_cells(const CellMask& other) const { return used_ == other.used_; }

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(i) + static_cast<std::size_t>(ncols_ + 2) * j;
  }
  int ncols_, nrows_;
  std::vector<char> used_;
};

bool row_runs_fit(const Model& model, CellMask& rows) {
  const ModelArrays& a = model.a;
  for (int k = 1; k <= model.rc.NDX1; ++k) {
    const int j = a.NDX(k), first = a.NDXX(k, 1), last = a.NDXX(k, 2);
    if (last < first || !rows.mark(first, j, 1, 0, last - first + 1)) return false;
  }
  for (int k = 1; k <= model.rc.NDX1; ++k) {
    const int j = a.NDX(k);
    if (rows.used(a.NDXX(k, 1) - 1, j) || rows.used(a.NDXX(k, 2) + 1, j)) return false;
  }
  return true;
}

bool column_runs_fit(const Model& model, CellMask& columns) {
  const ModelArrays& a = model.a;
  for (int k = 1; k <= model.rc.NDY1; ++k) {
    const int i = a.NDY(k), first = a.NDYY(k, 1), last = a.NDYY(k, 2);
    if (last < first || !columns.mark(i, first, 0, 1, last - first + 1)) return false;
  }
  for (int k = 1; k <= model.rc.NDY1; ++k) {
    const int i = a.NDY(k);
    if (columns.used(i, a.NDYY(k, 1) - 1) || columns.used(i, a.NDYY(k, 2) + 1)) return false;
  }
  return true;
}

// The interior faces of run k in doubled index: 2 first + 1 .. 2 last - 1 on the line 2 J.
bool face_lists_match(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  if (rc.NU != rc.NDX1 || rc.NV != rc.NDY1) return false;
  for (int k = 1; k <= rc.NU; ++k) {
    if (a.NUY(k) != 2 * a.NDX(k) || a.NUYY(k, 1) != 2 * a.NDXX(k, 1) + 1 ||
        a.NUYY(k, 2) != 2 * a.NDXX(k, 2) - 1) {
      return false;
    }
  }
  for (int k = 1; k <= rc.NV; ++k) {
    if (a.NVX(k) != 2 * a.NDY(k) || a.NVXX(k, 1) != 2 * a.NDYY(k, 1) + 1 ||
        a.NVXX(k, 2) != 2 * a.NDYY(k, 2) - 1) {
      return false;
    }
  }
  return true;
}

// A cell in a run of one direction only (gridprep leaves the last cell of a line that
// reaches the grid's north or east edge out of that line's run) borders a run of the other
// direction across a face that one run treats as an outer face, where a march may store a
// structure velocity or clear a structure code, while the other run reads it as its own. With
// no structure on a face of such a cell or of its neighbours, and no break record there, no
// march writes those faces, and the runs stay independent.
bool cells_of_one_direction_are_plain(const Model& model, const CellMask& rows,
                                      const CellMask& columns) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  CellMask breaks(rc.ncols, rc.nrows);
  for (int k = 1; k <= rc.dike_flag; ++k) {
    const int i = a.dike_table(k, 1), j = a.dike_table(k, 2);
    if (breaks.inside(i, j) && !breaks.used(i, j)) breaks.mark(i, j, 0, 0, 1);
  }
  auto plain = [&](int i, int j) {
    if (!breaks.inside(i, j)) return true;
    return !breaks.used(i, j) && a.face_code(2 * i - 1, 2 * j) == 0 &&
           a.face_code(2 * i + 1, 2 * j) == 0 && a.face_code(2 * i, 2 * j - 1) == 0 &&
           a.face_code(2 * i, 2 * j + 1) == 0;
  };
  for (int j = 1; j <= rc.nrows; ++j) {
    for (int i = 1; i <= rc.ncols; ++i) {
      if (rows.used(i, j) == columns.used(i, j)) continue;
      if (!plain(i, j) || !plain(i - 1, j) || !plain(i + 1, j) || !plain(i, j - 1) ||
          !plain(i, j + 1)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

RunLists examine_run_lists(const Model& model) {
  const RunControl& rc = model.rc;
  if (rc.ncols < 1 || rc.nrows < 1) return {};
  CellMask rows(rc.ncols, rc.nrows), columns(rc.ncols, rc.nrows);
  if (!row_runs_fit(model, rows) || !column_runs_fit(model, columns) || !face_lists_match(model)) {
    return {};
  }
  const bool same_cells = rows.same_cells(columns);
  return {same_cells || cells_of_one_direction_are_plain(model, rows, columns), same_cells};
}

bool runs_are_independent(const Model& model) { return examine_run_lists(model).independent; }

}  // namespace sheetflow::solver_detail
