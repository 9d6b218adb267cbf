// Header records of the input files, read by the entry because the storage plan needs their
// counts; the set-up reads the rest of each file from where these reads stop.
#include <cstdio>
#include <string>

#include "recordio/input_layouts.h"
#include "recordio/message_text.h"
#include "sheetflow/check_file.h"
#include "sheetflow/run/entry_steps.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// A row of x, y, Z, xman or cover is one record of at most 2500 values in the grid file;
// a large model's grid file holds wider rows, each still one record.
constexpr int kMaxGridColumns = 2500;

[[noreturn]] void refuse_grid_value(const std::string& what, const std::string& value) {
  throw recordio::FatalError("grid file " + recordio::record_place(kGridUnit) + ": " + what +
                             ", got " + recordio::quote_input(value));
}
[[noreturn]] void refuse_grid_value(const std::string& what, int value) {
  refuse_grid_value(what, std::to_string(value));
}

// A cell side of 0 or below (or one that is not a number) makes every cell area and flow
// width zero or negative, and the run ends in NaN depths.
void check_cell_sides(const RunControl& rc) {
  const struct {
    const char* name;
    double value;
  } sides[] = {{"cell_dx", rc.cell_dx}, {"cell_dy", rc.cell_dy}};
  for (const auto& side : sides) {
    if (side.value > 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%g", side.value);
    refuse_grid_value(std::string(side.name) + " must be above 0", text);
  }
}

void check_grid_size(const RunControl& rc, bool large) {
  if (rc.ncols < 1) refuse_grid_value("ncols must be at least 1", rc.ncols);
  if (rc.nrows < 1) refuse_grid_value("nrows must be at least 1", rc.nrows);
  if (!large && rc.ncols > kMaxGridColumns) {
    refuse_grid_value(
        "ncols must not exceed 2500, the most values a grid row record holds; "
        "--large (or SHEETFLOW_LARGE=1) reads rows of any length",
        rc.ncols);
  }
}

void check_run_counts(const RunControl& rc) {
  const struct {
    const char* name;
    int value;
  } counts[] = {{"NV", rc.NV}, {"NU", rc.NU}, {"NDX1", rc.NDX1}, {"NDY1", rc.NDY1}};
  for (const auto& count : counts) {
    if (count.value < 0) refuse_grid_value(std::string(count.name) + " must not be negative",
                                           count.value);
  }
}

}  // namespace

void read_grid_header(RunControl& rc, bool large) {
  static const Layout kSize(recordio::input_layouts::grid_size);
  static const Layout kCellSize(recordio::input_layouts::grid_cell_size);
  static const Layout kCellSides(recordio::input_layouts::grid_cell_sides);
  static const Layout kRunExtents(recordio::input_layouts::grid_run_extents);
  static const Layout kRunCounts(recordio::input_layouts::grid_run_counts);
  const int unit = kGridUnit;
  std::string tag(2, ' ');

  read_titles(unit);
  read_echoed(unit, kSize, tag, rc.ncols, rc.nrows);
  check_grid_size(rc, large);
  if (rc.grid_variant == 0) {
    read_echoed(unit, kCellSize, tag, rc.cellsize, rc.NODATA_value);
    rc.cell_dx = rc.cellsize;
    rc.cell_dy = rc.cellsize;
  } else {
    read_echoed(unit, kCellSides, tag, rc.cell_dx, rc.cell_dy);
    rc.cellsize = rc.cell_dx;
  }
  check_cell_sides(rc);
  read_echoed(unit, kRunExtents, tag, rc.NV, rc.NU, rc.NV1, rc.NV2, rc.NU1, rc.NU2);
  read_echoed(unit, kRunCounts, tag, rc.NDX1, rc.NDY1);
  check_run_counts(rc);
}

int read_count_header(int unit) {
  static const Layout kCount(recordio::input_layouts::count_header);
  std::string tag(2, ' ');
  int count = 0;
  read_titles(unit);
  read_echoed(unit, kCount, tag, count);
  return count;
}

}  // namespace sheetflow
