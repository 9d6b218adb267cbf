// gridprep's large models: terrain beyond 1500 cells a side, run lists of any length, rows
// wider than the fixed 2500-value records, and cell numbers of a million and more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_capture.h"
#include "grid_fixture.h"
#include "gridprep/areas.h"
#include "gridprep/gridprep.h"
#include "gridprep/raster_output.h"
#include "gridprep/run_lists.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using flood_test::read_text;
using flood_test::ScratchDir;
using flood_test::write_file;
using gridprep_test::kNoData;
using gridprep_test::make_grid;

constexpr float V = 1.0f;
constexpr float N = kNoData;
const gridprep::Options kLarge{true};

// A terrain of ncols x nrows cells, every one valid (elevation 1 + i / 1000).
std::string terrain(int ncols, int nrows) {
  std::string text = "ncols         " + std::to_string(ncols) + "\nnrows         " +
                     std::to_string(nrows) +
                     "\nxllcorner     1000.0\nyllcorner     2000.0\ncellsize      2.0\n"
                     "NODATA_value  -9999\n";
  std::string row;
  for (int i = 1; i <= ncols; ++i) row += std::to_string(1.0 + i / 1000.0).substr(0, 5) + " ";
  for (int j = 0; j < nrows; ++j) text += row + "\n";
  return text;
}

// Runs gridprep on `dtm` with one elevation class and no areas; the cell size stays 2 m.
void run(const std::string& dtm, const gridprep::Options& options) {
  write_file("gridprep.dat",
             "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
             "colidx.asc\nrowidx.asc\n");
  write_file("dtm.asc", dtm);
  write_file("param.dat", "title\nNC     1\nZC  0.50   0.020\nr\nNR     0\nc\nNV     0\n");
  flood_test::ConsoleCapture console("2.00\n");
  gridprep::run_gridprep(options);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// The runs that the fixed lists refuse (more than 1500 of one kind) are all listed.
TEST(LargeRunLists, HoldEveryRun) {
  std::vector<float> checker;
  for (int i = 0; i < 1200; ++i) checker.push_back(i % 2 == 0 ? V : N);
  // 800 columns of two column runs each.
  const gridprep::RunLists columns =
      gridprep::build_run_lists(make_grid({std::vector<float>(800, V), std::vector<float>(800, N),
                                           std::vector<float>(800, V), std::vector<float>(800, V)}),
                                "dtm.asc", kLarge);
  EXPECT_EQ(columns.NDY1, 1600);
  EXPECT_EQ(columns.NV, 1600);
  EXPECT_EQ(columns.NDY.size(), 1600);
  EXPECT_EQ(columns.NDY(1600), 800);
  // The second run of a column starts in the last row: it ends one short, before it starts.
  EXPECT_EQ(columns.NDYY(1600, 1), 4);
  EXPECT_EQ(columns.NDYY(1600, 2), 3);
  EXPECT_EQ(columns.NV2, 1600);
  // 3 rows of 600 one-cell row runs each.
  const gridprep::RunLists rows =
      gridprep::build_run_lists(make_grid({checker, checker, checker}), "dtm.asc", kLarge);
  EXPECT_EQ(rows.NDX1, 1800);
  EXPECT_EQ(rows.NU, 1800);
  EXPECT_EQ(rows.NUYY.hi1(), 1800);
  EXPECT_EQ(rows.NDX(1800), 3);
  EXPECT_EQ(rows.NDXX(1800, 1), 1199);
  EXPECT_EQ(rows.NU1, 3);
  EXPECT_EQ(rows.NU2, 2397);
}

TEST(LargeRun, RasterCapacities) {
  struct Case {
    const char* name;
    int ncols;
    bool large;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"1501 columns, fixed", 1501, false,
       "dtm.asc (unit 23) record 1: ncols 1501 is above the 1500 that gridprep can hold; "
       "--large (or GRIDPREP_LARGE=1) takes up to 10000"},
      {"1501 columns, large", 1501, true, ""},
      {"10001 columns, large", 10001, true,
       "dtm.asc (unit 23) record 1: ncols 10001 is above the 10000 that gridprep can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    try {
      run(terrain(c.ncols, 2), gridprep::Options{c.large});
      EXPECT_EQ(std::string(c.message), "");
      EXPECT_NE(read_text("grid.dat").find("\nNA  1501       2\n"), std::string::npos);
    } catch (const recordio::FatalError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(LargeRun, EnvironmentAsksForALargeModel) {
  ScratchDir scratch;
  ASSERT_EQ(setenv("GRIDPREP_LARGE", "1", 1), 0);
  try {
    run(terrain(1501, 2), {});
  } catch (const recordio::FatalError& error) {
    ADD_FAILURE() << error.what();
  }
  unsetenv("GRIDPREP_LARGE");
  EXPECT_NE(read_text("grid.dat").find("\nNA  1501       2\n"), std::string::npos);
}

// Every row of the grid file and of the rasters is one record, also beyond 2500 values.
TEST(LargeRun, WideRowsAreOneRecordEach) {
  ScratchDir scratch;
  run(terrain(2600, 3), kLarge);
  const struct {
    const char* file;
    const char* start;  // of a row record
    std::size_t length;
    int rows;
  } outputs[] = {
      {"grid.dat", "ND", 2 + 8 * 2600, 3},    {"grid.dat", "NE", 2 + 8 * 2600, 3},
      {"grid.dat", "NF", 2 + 8 * 2600, 3},    {"grid.dat", "NM", 2 + 8 * 2600, 3},
      {"elev.asc", "     1.0", 8 * 2600, 3},  {"rough.asc", " 0.0200", 7 * 2600, 3},
      {"colidx.asc", "      1", 7 * 2600, 3}, {"simulated.grd", "", 7 * 2600, 3},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(std::string(o.file) + " " + o.start);
    int found = 0;
    for (const std::string& line : lines(read_text(o.file))) {
      // Header and text lines are at most 80 columns.
      if (line.size() <= 80 || line.rfind(o.start, 0) != 0) continue;
      ++found;
      EXPECT_EQ(line.size(), o.length);
    }
    EXPECT_EQ(found, o.rows);
  }
  const std::vector<std::string> grid = lines(read_text("grid.dat"));
  EXPECT_EQ(grid[4], "NA  2600       3");
  // The last row record of the cover block ends the file.
  EXPECT_EQ(grid.back().substr(0, 10), "NC    0.00");
  EXPECT_EQ(grid.back().size(), 2 + 8 * 2600u);
}

TEST(CellNumberWidth, WidensOnlyALargeModelOfAMillionCells) {
  struct Case {
    int highest;
    bool large;
    int width;
  };
  const Case cases[] = {{999999, false, 7},
                        {1000000, false, 7},
                        {999999, true, 7},
                        {1000000, true, 8},
                        {100000000, true, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.highest) + (c.large ? " large" : " fixed"));
    gridprep::ModelGrid grid = make_grid({{V, V}});
    grid.cell_number(2, 1) = c.highest;
    EXPECT_EQ(gridprep::cell_number_width(grid, gridprep::Options{c.large}), c.width);
  }
}

TEST(Areas, FieldGrowsToEveryAreaAndKeepsItsValues) {
  recordio::Grid2<float> field = gridprep::make_area_field();
  EXPECT_EQ(gridprep::area_value(field, 1, 1), 0.0f);
  gridprep::AreaRaster small;
  small.header.ncols = 2;
  small.header.nrows = 2;
  small.header.NODATA_value = -9999;
  small.values.resize(1, 2, 1, 2, 1);
  gridprep::AreaRaster wide = small;
  wide.header.ncols = 3000;
  wide.header.nrows = 1;
  wide.values.resize(1, 3000, 1, 1, 1);
  gridprep::apply_area(small, 0.03f, field);
  gridprep::apply_area(wide, 0.05f, field);
  EXPECT_FLOAT_EQ(gridprep::area_value(field, 1, 1), 0.04f);
  EXPECT_FLOAT_EQ(gridprep::area_value(field, 2, 2), 0.03f);
  EXPECT_FLOAT_EQ(gridprep::area_value(field, 3000, 1), 0.05f);
  EXPECT_EQ(gridprep::area_value(field, 3000, 2), 0.0f);
  EXPECT_EQ(gridprep::area_value(field, 3001, 1), 0.0f);
}

}  // namespace
