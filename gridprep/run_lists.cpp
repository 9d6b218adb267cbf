// Run lists: a three-state scan (outside, inside, closed) along every column and row.
#include "gridprep/run_lists.h"

#include <algorithm>
#include <limits>
#include <string>

#include "recordio/recordio.h"

namespace gridprep {
namespace {

enum class ScanState { kOutside, kInside, kClosed };

// One run found by a scan: the fixed line (column or row) and its first and last cell.
struct Run {
  int line = 0;
  int start = 0;
  int end = 0;
};

[[noreturn]] void refuse(const std::string& dtm_name, const std::string& what) {
  throw recordio::FatalError(dtm_name + ": " + what);
}

// Scans `length` cells of one line; valid(k) tells whether cell k of the line is valid.
// Calls add(start, end) for every run closed on the way.
template <class Valid, class Add>
void scan_line(int length, Valid valid, Add add) {
  ScanState state = ScanState::kOutside;
  int start = 0;
  for (int k = 1; k <= length; ++k) {
    const bool is_valid = valid(k);
    if (state == ScanState::kOutside && is_valid) {
      start = k;
      state = ScanState::kInside;
    }
    if (state == ScanState::kInside && (!is_valid || k == length)) state = ScanState::kClosed;
    if (state == ScanState::kClosed) {
      add(start, k - 1);
      state = ScanState::kOutside;
    }
  }
}

// Appends run r to one direction's lists: its line and its first and last cell, and the
// faces between its cells on the grid of doubled indices.
void store_run(const Run& r, int& count, recordio::Array1<int>& line, recordio::Grid2<int>& cells,
               recordio::Array1<int>& face_line, recordio::Grid2<int>& faces) {
  const int k = ++count;
  line(k) = r.line;
  cells(k, 1) = r.start;
  cells(k, 2) = r.end;
  face_line(k) = 2 * r.line;
  faces(k, 1) = 2 * r.start + 1;
  faces(k, 2) = 2 * r.end - 1;
}

void store_column_run(RunLists& runs, const Run& r) {
  store_run(r, runs.NDY1, runs.NDY, runs.NDYY, runs.NVX, runs.NVXX);
}

void store_row_run(RunLists& runs, const Run& r) {
  store_run(r, runs.NDX1, runs.NDX, runs.NDXX, runs.NUY, runs.NUYY);
}

// Room for `column_runs` column runs and `row_runs` row runs.
void allocate_lists(RunLists& runs, int column_runs, int row_runs) {
  for (recordio::Array1<int>* list : {&runs.NDY, &runs.NVX}) list->resize(1, column_runs, 0);
  for (recordio::Array1<int>* list : {&runs.NDX, &runs.NUY}) list->resize(1, row_runs, 0);
  for (recordio::Grid2<int>* pairs : {&runs.NDYY, &runs.NVXX}) {
    pairs->resize(1, column_runs, 1, 2, 0);
  }
  for (recordio::Grid2<int>* pairs : {&runs.NDXX, &runs.NUYY}) {
    pairs->resize(1, row_runs, 1, 2, 0);
  }
}

// Runs of the columns (`columns` true) or of the rows of `grid`, counted by the same scan
// that lists them.
int count_line_runs(const ModelGrid& grid, bool columns) {
  const int lines = columns ? grid.header.ncols : grid.header.nrows;
  const int length = columns ? grid.header.nrows : grid.header.ncols;
  int count = 0;
  for (int line = 1; line <= lines; ++line) {
    scan_line(
        length, [&](int k) { return columns ? grid.is_valid(line, k) : grid.is_valid(k, line); },
        [&](int, int) { ++count; });
  }
  return count;
}

// The header counts of the lists. NU1 is the smallest first face of the row runs; the
// fixed-size model starts its search from 9999, above every doubled index it can have,
// a large model from the largest integer (a large model always has a row run).
void count_runs(RunLists& runs, bool large) {
  runs.NV = runs.NDY1;
  runs.NU = runs.NDX1;
  runs.NV1 = 2 * runs.NDY(1);
  runs.NV2 = 2 * runs.NDY(runs.NDY1);
  runs.NU1 = large ? std::numeric_limits<int>::max() : 9999;
  runs.NU2 = 0;
  for (int k = 1; k <= runs.NDX1; ++k) {
    runs.NU1 = std::min(runs.NU1, runs.NUYY(k, 1));
    runs.NU2 = std::max(runs.NU2, runs.NUYY(k, 2));
  }
}

}  // namespace

RunLists build_run_lists(const ModelGrid& grid, const std::string& dtm_name,
                         const Options& options) {
  const int ncols = grid.header.ncols;
  const int nrows = grid.header.nrows;
  // kind is "column" or "row": the next run would start at cell `cell` of that line.
  const auto too_many = [&](const std::string& kind, int line, int cell) {
    refuse(dtm_name, "the model grid has more than " + std::to_string(kMaxRuns) + " " + kind +
                         " runs (the next starts in " + kind + " " + std::to_string(line) +
                         " at cell " + std::to_string(cell) + ")");
  };
  // The fixed-size lists hold kMaxRuns runs; a large model's lists hold every run found.
  const int run_limit = options.large ? std::numeric_limits<int>::max() : kMaxRuns;
  RunLists runs;
  if (options.large) {
    allocate_lists(runs, std::max(count_line_runs(grid, true), 1),
                   std::max(count_line_runs(grid, false), 1));
  } else {
    allocate_lists(runs, kMaxRuns, kMaxRuns);
  }
  for (int i = 1; i <= ncols; ++i) {
    scan_line(
        nrows, [&](int j) { return grid.is_valid(i, j); },
        [&](int start, int end) {
          if (runs.NDY1 == run_limit) too_many("column", i, start);
          store_column_run(runs, {i, start, end});
        });
  }
  for (int j = 1; j <= nrows; ++j) {
    scan_line(
        ncols, [&](int i) { return grid.is_valid(i, j); },
        [&](int start, int end) {
          if (runs.NDX1 == run_limit) too_many("row", j, start);
          store_row_run(runs, {j, start, end});
        });
  }
  if (runs.NDY1 == 0) {
    refuse(dtm_name, "the model grid of " + std::to_string(ncols) + " x " +
                         std::to_string(nrows) + " cells has no valid cell");
  }
  count_runs(runs, options.large);
  return runs;
}

}  // namespace gridprep
