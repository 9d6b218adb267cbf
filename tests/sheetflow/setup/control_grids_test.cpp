/*
 * Checks how raster files of control cells and river cells become structures on the faces of a 5 x
 * 4 grid. Tests on the fixture write a list file with its rasters, turn on one switch, run
 * read_control_grids and read the face codes, levels and widths back from the model. Faces use
 * doubled indexes: cell (I, J) sits at (2I, 2J), its east and west faces at columns 2I + 1 and 2I
 * - 1, its north and south faces at rows 2J + 1 and 2J - 1. The test of outside_faces needs no
 * files and works on rasters in memory.
 */
#include "sheetflow/setup/control_grids.h"

#include <gtest/gtest.h>

#include "setup_inputs_fixture.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {
namespace {

using flood_test::read_text;
using flood_test::write_file;
using testing::SetupInputsTest;

constexpr double kNodata = -9999.0;

// A 5 x 4 raster of NODATA with the given cells set.
Grid2<double> raster_with(std::initializer_list<std::tuple<int, int, double>> cells) {
  // The array is wider than the 5 x 4 cells and its margin stays NODATA, so the neighbours of an
  // edge cell, diagonals included, can be looked up without leaving it.
  Grid2<double> r(0, 7, 0, 6, kNodata);
  for (const auto& [I, J, v] : cells) r(I, J) = v;
  return r;
}

// The diagonals do not act alike: with cell (3, 2) set, a value at (4, 1) removes the south face
// only, and one at (4, 3) the east face only. A neighbour counts as inside when it differs from
// NODATA, so even 0.0 to the north removes the north face.
TEST(OutsideFaces, EdgeTermsAreDroppedAndDiagonalsCount) {
  struct Case {
    const char* name;
    Grid2<double> raster;
    int I, J;
    OutsideFaces expected;
  } cases[] = {
      {"lone cell", raster_with({{3, 2, 5.0}}), 3, 2, {true, true, true, true}},
      {"south-east diagonal inside: no south face",
       raster_with({{3, 2, 5.0}, {4, 1, 5.0}}), 3, 2, {true, true, true, false}},
      {"north-east diagonal inside: no east face", raster_with({{3, 2, 5.0}, {4, 3, 5.0}}), 3,
       2, {false, true, true, true}},
      {"zero neighbour is not outside", raster_with({{3, 2, 5.0}, {3, 3, 0.0}}), 3, 2,
       {true, true, false, true}},
      {"corner cell: edge faces on", raster_with({{1, 1, 5.0}, {2, 1, 5.0}}), 1, 1,
       {false, true, true, true}},
      {"north-east corner of the grid", raster_with({{5, 4, 5.0}}), 5, 4,
       {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutsideFaces f = outside_faces(c.raster, c.I, c.J, 5, 4, kNodata);
    EXPECT_EQ(f.east, c.expected.east);
    EXPECT_EQ(f.west, c.expected.west);
    EXPECT_EQ(f.north, c.expected.north);
    EXPECT_EQ(f.south, c.expected.south);
  }
}

// Rasters of the 5 x 4 grid, northern row first.
std::string raster_file(const std::vector<std::string>& rows_north_first) {
  // The header says 4 rows however many are passed in, so a test that wants another size has to
  // edit the text.
  std::string text =
      "ncols         5\n"
      "nrows         4\n"
      "xllcorner     1000.000000000000\n"
      "yllcorner     2000.000000000000\n"
      "cellsize      20.000000000000\n"
      "NODATA_value  -9999\n";
  for (const std::string& row : rows_north_first) text += row + "\n";
  return text;
}

const std::string kEmptyRow = "  -9999.00  -9999.00  -9999.00  -9999.00  -9999.00";

class ReadControlGrids : public SetupInputsTest {
 protected:
  // Cells of 20 m, corner at (0, 0) and ground at 6.0 everywhere.
  Model model = make_grid_model(5, 4, 20.0, 20.0, 0.0, 0.0, 6.0);
};

// The northern row J = 4 comes first in the file, so the third row is J = 2 and the value belongs
// to cell (3, 2). Its level 5.0 lies below the ground of 6.0 and is therefore lifted to the ground
// plus 0.1, where the constant is the single-precision 0.1 widened to double.
TEST_F(ReadControlGrids, SingleControlCellGetsFourWeirFacesAboveTheGround) {
  write_file("grdcont.dat", "GC     1\ncont1.asc\n");
  write_file("cont1.asc", raster_file({kEmptyRow, kEmptyRow,
                                       "  -9999.00  -9999.00      5.00  -9999.00  -9999.00",
                                       kEmptyRow}));
  model.rc.control_grid_switch = 1;
  read_control_grids(model);
  for (auto [column, row] : {std::pair{7, 4}, {5, 4}, {6, 5}, {6, 3}}) {
    SCOPED_TRACE(::testing::Message() << column << "," << row);
    EXPECT_EQ(model.a.face_code(column, row), 2);
    EXPECT_EQ(model.a.face_level[1](column, row), 6.0 + 0.10000000149011612);
    EXPECT_EQ(model.a.face_width[1](column, row), 20.0);
  }
  // The east face of the cell below, (3, 1), must stay without a structure.
  EXPECT_EQ(model.a.face_code(7, 2), 0);
  // The raster's header replaces the grid's corner.
  EXPECT_EQ(model.rc.xllcorner, 1000.0);
  EXPECT_EQ(model.rc.yllcorner, 2000.0);
  const std::string expected_rows = kEmptyRow + "\n" +
                                    "  -9999.00  -9999.00      5.00  -9999.00  -9999.00\n" +
                                    kEmptyRow + "\n" + kEmptyRow + "\n";
  EXPECT_EQ(check_file(),
            "GC     1\ncont1.asc           \n"
            "      5      4        1000.00        2000.00          20.00  -9999\n" +
                expected_rows);
}

TEST_F(ReadControlGrids, SecondRasterAveragesItsLevelIntoTheFirst) {
  // Ground at 0 lies below both levels, so no lift to the ground hides the averaging.
  model = make_grid_model(5, 4, 20.0, 20.0, 0.0, 0.0, 0.0);
  write_file("grdcont.dat", "GC     2\ncont1.asc\ncont2.asc\n");
  write_file("cont1.asc", raster_file({kEmptyRow, kEmptyRow,
                                       "  -9999.00  -9999.00      4.00  -9999.00  -9999.00",
                                       kEmptyRow}));
  write_file("cont2.asc", raster_file({kEmptyRow, kEmptyRow,
                                       "  -9999.00  -9999.00      8.00  -9999.00  -9999.00",
                                       kEmptyRow}));
  model.rc.control_grid_switch = 1;
  read_control_grids(model);
  // First raster: 4 then (4 + 4) / 2 = 4; second: (8 + 4) / 2 = 6.
  EXPECT_EQ(model.a.face_level[1](7, 4), 6.0);
}

// The second row of the file is J = 3, so the river cell is (3, 3) with x faces (5, 6) and (7, 6).
// The first already holds kind 2, and adding the opening, kind 1, gives 5, the code for both
// together. The opening's level is the mean ground of the two cells beside the face, not the
// raster's 1.00.
TEST_F(ReadControlGrids, RiverCellOpensBothXFacesAndJoinsAWeir) {
  model.a.Z(2, 3) = 4.0;
  model.a.face_code(5, 6) = 2;
  write_file("grdriver.dat", "GR     1\nriver1.asc\n");
  write_file("river1.asc", raster_file({kEmptyRow,
                                        "  -9999.00  -9999.00      1.00  -9999.00  -9999.00",
                                        kEmptyRow, kEmptyRow}));
  model.rc.river_grid_switch = 1;
  read_control_grids(model);
  EXPECT_EQ(model.a.face_code(7, 6), 1);
  EXPECT_EQ(model.a.face_code(5, 6), 5);
  EXPECT_EQ(model.a.face_width[0](5, 6), 20.0);
  EXPECT_EQ(model.a.face_level[0](5, 6), 5.0);  // (6 + 4) / 2
  EXPECT_EQ(model.a.face_level[0](7, 6), 6.0);
}

TEST_F(ReadControlGrids, RasterOfAnotherSizeIsRefused) {
  write_file("grdcont.dat", "GC     1\ncont1.asc\n");
  write_file("cont1.asc", raster_file({kEmptyRow, kEmptyRow, kEmptyRow}));
  std::string text = read_text("cont1.asc");
  // Header and rows now agree on 3 rows, so the only thing left to refuse is the mismatch with the
  // model's 4.
  text.replace(text.find("nrows         4"), 15, "nrows         3");
  write_file("cont1.asc", text);
  model.rc.control_grid_switch = 1;
  try {
    read_control_grids(model);
    FAIL() << "no error";
  } catch (const recordio::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("cont1.asc"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("3 rows"), std::string::npos) << e.what();
  }
}

TEST_F(ReadControlGrids, SwitchesOffOpenNothing) {
  // No list file exists: opening one would end the run.
  EXPECT_NO_THROW(read_control_grids(model));
  EXPECT_EQ(check_file(), "");
}

}  // namespace
}  // namespace sheetflow
