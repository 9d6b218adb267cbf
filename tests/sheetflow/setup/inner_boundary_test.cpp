// The inner-boundary reader on small files: echo and face records in the check file, console
// lines, the stop for segments outside the grid.
#include <gtest/gtest.h>

#include "setup_inputs_fixture.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {
namespace {

using flood_test::write_file;
using testing::SetupInputsTest;

// Expected once per accepted segment, ahead of its faces. The bytes are written as escapes so that
// the encoding of the source file cannot alter the comparison.
const char* const kReadingSegment =
    "\xc5\xaa\xa4J\xba\xf4\xae\xe6\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xb1\xf8\xa5\xf3";
// Expected once for each face placed, so counting these lines counts the faces.
const char* const kPlacingFace =
    "\xbf\xe9\xa5X\xba\xf4\xae\xe6\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xb1\xf8\xa5\xf3";

class ReadInnerBoundary : public SetupInputsTest {
 protected:
  // 10 x 6 cells of 20 m from (1000, 2000), model coordinates.
  Model model = make_grid_model(10, 6, 20.0, 20.0, 1000.0, 2000.0, 1.0);

  // The reader passes over two label lines, so the first SG record of body is record 3 of the file
  // and its SP record is number 4. count is the number of SG/SP pairs. Coordinate switch 1 takes
  // the end points as model coordinates.
  void run(const std::string& body, int count) {
    write_file("inner.dat", "label one\nlabel two\n" + body);
    recordio::open(34, "inner.dat", recordio::Status::kOld);
    model.rc.inner_boundary_count = count;
    model.rc.inner_boundary_switch = 1;
    model.rc.coordinate_switch = 1;
    read_inner_boundary(model);
  }
};

// Faces are numbered on a doubled grid: the face on the north edge of cell (I, J) is (2I, 2J + 1).
// The wall at y = 2040 lies (2040 - 2000) / 20 = 2 rows up, hence row 5, and cells 1 to 10 give
// columns 2 to 20. The start x of 1010 is first moved to the cell edge at 1000.
TEST_F(ReadInnerBoundary, WallOnAGridLinePlacesTenYFaces) {
  run("SG       1010.00         2040.00         1190.00         2040.00\n"
      "SP     1    0.50   20.00   12.00\n",
      1);
  std::string expected =
      "\n"
      "SG       1010.00         2040.00         1190.00         2040.00\n"
      "SP     1    0.50   20.00   12.00\n"
      "\xbdu\xacq\xb0_\xc2IX,Y=         1000.00         2040.00\n";
  for (int k = 0; k < 10; ++k) {
    char line[64];
    // Type, face column, face row, then the corner where the face begins. A line takes 3 * 8 + 2 *
    // 16 + 1 = 57 characters, which fits the buffer with its terminator.
    std::snprintf(line, sizeof line, "%8d%8d%8d%16.2f%16.2f\n", 1, 2 + 2 * k, 5, 1000.0 + 20 * k,
                  2040.0);
    expected += line;
  }
  EXPECT_EQ(check_file(), expected);
  std::string console_expected = std::string(" ") + kReadingSegment + "\n";
  for (int k = 0; k < 10; ++k) console_expected += std::string(" ") + kPlacingFace + "\n";
  EXPECT_EQ(console.text(), console_expected);
  for (int column = 2; column <= 20; column += 2) {
    SCOPED_TRACE(column);
    EXPECT_EQ(model.a.face_code(column, 5), 1);
    // Width and level are stored in the layer for type minus one: type 1 uses index 0, and type 4
    // in the next test uses index 3.
    EXPECT_EQ(model.a.face_width[0](column, 5), 20.0);
    EXPECT_EQ(model.a.face_level[0](column, 5), 12.0);
    EXPECT_EQ(model.a.face_coefficient(column, 5), 0.5);
  }
  // Column 22 would belong to an eleventh cell, so the trace must have stopped at the grid's edge.
  EXPECT_EQ(model.a.face_code(22, 5), 0);
}

// The level given as 0.00 also changes, to 3.0 for type 4. The second segment shows that face code
// 0 does not mean an untouched face: its coefficient 0.7 is stored and its face is still listed in
// the check file.
TEST_F(ReadInnerBoundary, DefaultsReplaceMissingParameters) {
  // Width 0 becomes cell_dx, coefficient 0 becomes 0.4 (single precision), type -3 becomes 0.
  run("SG       1010.00         2040.00         1050.00         2040.00\n"
      "SP     4    0.00    0.00    0.00\n"
      "SG       1110.00         2080.00         1150.00         2080.00\n"
      "SP    -3    0.70   50.00    9.00\n",
      2);
  EXPECT_EQ(model.a.face_code(2, 5), 4);
  EXPECT_EQ(model.a.face_width[3](2, 5), 20.0);
  EXPECT_EQ(model.a.face_level[3](2, 5), 3.0);
  EXPECT_EQ(model.a.face_coefficient(2, 5), 0.4000000059604645);
  EXPECT_EQ(model.a.face_code(12, 9), 0);
  EXPECT_EQ(model.a.face_coefficient(12, 9), 0.7);
  EXPECT_NE(check_file().find("       0      12       9         1100.00         2080.00\n"),
            std::string::npos);
}

// The start corner is the south-west corner of that cell: 300900 + 3 * 20 = 300960 and 2599600 +
// 20 = 2599620. run() is not used because it would set the coordinate switch to 1.
TEST_F(ReadInnerBoundary, DegreesAreConvertedToModelMetres) {
  // (121.5, 23.5) is (300970, 2599630), inside cell (4, 2) of a grid from (300900, 2599600).
  model = make_grid_model(10, 6, 20.0, 20.0, 300900.0, 2599600.0, 1.0);
  model.rc.coordinate_switch = 0;
  write_file("inner.dat",
             "label one\nlabel two\n"
             "SG        121.50           23.50          121.50           23.50\n"
             "SP     1    0.50   20.00   12.00\n");
  recordio::open(34, "inner.dat", recordio::Status::kOld);
  model.rc.inner_boundary_count = 1;
  model.rc.inner_boundary_switch = 1;
  read_inner_boundary(model);
  EXPECT_NE(check_file().find("\xbdu\xacq\xb0_\xc2IX,Y=       300960.00      2599620.00\n"),
            std::string::npos);
}

TEST_F(ReadInnerBoundary, EndPointOutsideStopsWithCode3000AndNamesTheCoordinate) {
  // The grid spans x 1000 to 1200 and y 2000 to 2120, and each case puts just one coordinate
  // outside. The literals are split before "d!" because a hex escape takes in every hex digit that
  // follows, and d is one.
  struct Case {
    const char* ends;
    const char* message;
  } cases[] = {
      {"SG        990.00         2040.00         1190.00         2040.00\n",
       " X\xaey\xbc\xd0\xb0_\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
       "d!"},
      {"SG       1010.00         2040.00         1201.00         2040.00\n",
       " X\xaey\xbc\xd0\xb2\xd7\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
       "d!"},
      {"SG       1010.00         1999.00         1190.00         2040.00\n",
       " Y\xaey\xbc\xd0\xb0_\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
       "d!"},
      {"SG       1010.00         2040.00         1190.00         2121.00\n",
       " Y\xaey\xbc\xd0\xb2\xd7\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
       "d!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    // Console text accumulates over the cases, so only what this case adds is searched.
    std::string before = console.text();
    try {
      run(std::string(c.ends) + "SP     1    0.50   20.00   12.00\n", 1);
      ADD_FAILURE() << "no stop";
    } catch (const recordio::StopRun& stop) {
      EXPECT_EQ(stop.code(), 3000);
    }
    recordio::close(34);
    const std::string added = console.text().substr(before.size());
    EXPECT_NE(added.find(std::string(c.message) + "\n"), std::string::npos) << added;
    EXPECT_EQ(added.find(kReadingSegment), std::string::npos);
  }
}

// An 8-character field with two decimals ends at 99999.99, or -9999.99 with the sign. The text
// -1e10 has no decimal point, so the field's two implied decimals apply and it reads as -1e8, the
// value in the message. 4e99 lies outside the grid as well, yet FatalError is expected rather than
// StopRun: the field check comes first.
TEST_F(ReadInnerBoundary, ValueItsEchoCannotHoldIsRefusedBeforeTheEcho) {
  // Written with an exponent, a value fits the field it is read from but not the same
  // field in the check file, which would show asterisks.
  struct Case {
    const char* records;
    const char* message;
  } cases[] = {
      {"SG       1010.00         2040.00         1190.00         2040.00\n"
       "SP     1    0.50   20.00  1.0e20\n",
       "inner.dat (unit 34) record 4: the level \"1e+20\" is outside the -9999.99 "
       "to 99999.99 that its field (F8.2) holds"},
      {"SG       1010.00         2040.00         1190.00         2040.00\n"
       "SP     1   -1e10   20.00   12.00\n",
       "inner.dat (unit 34) record 4: the coefficient \"-1e+08\" is outside"},
      {"SG       1010.00          4.0e99         1190.00         2040.00\n"
       "SP     1    0.50   20.00   12.00\n",
       "inner.dat (unit 34) record 3: Y1 \"4e+99\" is outside the -999999999999.99 to "
       "9999999999999.99 that its field (F16.2) holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::string message;
    try {
      run(c.records, 1);
    } catch (const recordio::FatalError& e) {
      message = e.what();
    }
    recordio::close(34);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// Even with a count of 1, nothing is echoed, not even the blank line that precedes a segment.
TEST_F(ReadInnerBoundary, SwitchOffSkipsTheLabelsAndClosesTheFile) {
  write_file("inner.dat", "label one\nlabel two\nSG garbage that is never read\n");
  recordio::open(34, "inner.dat", recordio::Status::kOld);
  model.rc.inner_boundary_count = 1;
  model.rc.inner_boundary_switch = 0;
  read_inner_boundary(model);
  EXPECT_FALSE(recordio::is_open(34));
  EXPECT_EQ(check_file(), "");
}

// A full list is reported on both the console and the check file but does not stop the run: the
// corners already found still place faces. The width given as 20.00 exceeds cell_dx and comes back
// as 10.
TEST_F(ReadInnerBoundary, FullCornerListIsReportedAndItsFacesPlaced) {
  // Centres 20 m apart but a cell_dx of 10 m: the trace needs more corners than the list of
  // ncols + nrows = 4 holds.
  model = make_grid_model(3, 1, 20.0, 20.0, 1000.0, 2000.0, 1.0);
  model.rc.cell_dx = 10.0;
  run("SG       1010.00         2005.00         1050.00         2005.00\n"
      "SP     1    0.50   20.00   12.00\n",
      1);
  EXPECT_NE(console.text().find(" inetrpolation maybe diverse\n"), std::string::npos);
  const std::string check = check_file();
  EXPECT_NE(check.find(" inetrpolation maybe diverse\n"), std::string::npos);
  for (int column : {2, 4, 6}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(model.a.face_code(column, 1), 1);
    EXPECT_EQ(model.a.face_width[0](column, 1), 10.0);
  }
}

}  // namespace
}  // namespace sheetflow
