/*
 * Checks the steps that put a structure from a line segment onto a face: finding the face beside a
 * step between two grid corners, joining structure kinds into one face code, and storing width,
 * level and coefficient. Face indexes are doubled, with cell (I, J) at (2I, 2J); an x face has an
 * odd column and an even row, a y face the reverse. The fixture places structures on one face of a
 * flat model, and its tests change the ground beside that face where the level depends on it.
 */
#include "sheetflow/setup/inner_boundary_faces.h"

#include <gtest/gtest.h>

#include "setup_inputs_fixture.h"

namespace sheetflow {
namespace {

using testing::SetupInputsTest;

// 10 x 6 cells of 20 m, lower-left corner (1000, 2000).
const FaceGrid kGrid{1000.0, 2000.0, 20.0, 20.0, 10, 6};

// A step along x from 1000 to 1020 at y = 2040 runs beside cell column 1, so the column is 2, and
// on the second grid line above the corner, so the row is 2 * 2 + 1 = 5. Direction makes no
// difference. Outside the grid each index is clamped to the nearest one of the right parity: 2 to
// 20 and 1 to 13 for y faces, 1 to 21 and 2 to 12 for x faces.
TEST(FaceOfStep, StepsGiveTheFacesBesideThem) {
  struct Case {
    const char* name;
    Corner a, b;
    Face face;
  } cases[] = {
      {"along x on the line between rows 2 and 3", {1000, 2040}, {1020, 2040}, {2, 5, false}},
      {"along x, westward", {1200, 2040}, {1180, 2040}, {20, 5, false}},
      {"along y between columns 5 and 6", {1100, 2000}, {1100, 2020}, {11, 2, true}},
      {"along y, downward", {1020, 2120}, {1020, 2100}, {3, 12, true}},
      {"west of the grid: column clamped to 2", {960, 2040}, {940, 2040}, {2, 5, false}},
      {"east of the grid: column clamped to 20", {1260, 2040}, {1280, 2040}, {20, 5, false}},
      {"below the grid: row clamped to 1", {1000, 1900}, {1020, 1900}, {2, 1, false}},
      {"above the grid: row clamped to 13", {1000, 2300}, {1020, 2300}, {2, 13, false}},
      {"x face west of the grid: column 1", {900, 2000}, {900, 2020}, {1, 2, true}},
      {"x face east of the grid: column 21", {1400, 2000}, {1400, 2020}, {21, 2, true}},
      {"x face above the grid: row clamped to 12", {1100, 2400}, {1100, 2420}, {11, 12, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Face f = face_of_step(c.a, c.b, kGrid);
    EXPECT_EQ(f.column, c.face.column);
    EXPECT_EQ(f.row, c.face.row);
    EXPECT_EQ(f.is_x_face, c.face.is_x_face);
  }
}

// Codes 1 to 4 are single kinds, 5 to 10 the pairs 12, 13, 14, 23, 24, 34, then 11 to 14 the
// triples 123, 124, 134, 234, and 15 all four. The order of adding does not matter, as 5 + 3 and 8
// + 1 both give 11, and adding a kind already held leaves the code as it was.
TEST(FaceCodes, AddingAKindGivesTheCodeOfTheLargerSet) {
  struct Case {
    int code, kind, result;
  } cases[] = {
      {0, 1, 1},  {0, 4, 4},   {1, 2, 5},   {2, 1, 5},   {1, 3, 6},   {1, 4, 7},
      {2, 3, 8},  {2, 4, 9},   {3, 4, 10},  {5, 3, 11},  {8, 1, 11},  {5, 4, 12},
      {6, 4, 13}, {10, 1, 13}, {8, 4, 14},  {10, 2, 14}, {11, 4, 15}, {14, 1, 15},
      {15, 2, 15}, {5, 1, 5},  {13, 3, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << " + " << c.kind);
    EXPECT_EQ(code_with_kind(c.code, c.kind), c.result);
    EXPECT_TRUE(code_holds_kind(c.result, c.kind));
  }
  EXPECT_FALSE(code_holds_kind(5, 3));
  EXPECT_FALSE(code_holds_kind(14, 1));
  EXPECT_TRUE(code_holds_kind(12, 4));
}

class PlaceSegmentStructure : public SetupInputsTest {
 protected:
  Model model = make_grid_model(10, 6, 20.0, 20.0, 1000.0, 2000.0, 5.0);
  // The y face between cells (3, 2) and (3, 3).
  const Face face{6, 5, false};
  int code() { return model.a.face_code(face.column, face.row); }
  // Each kind has its own width and level array, with kind 1 at index 0, while code and
  // coefficient are shared by all kinds on the face.
  double width(int kind) { return model.a.face_width[kind - 1](face.column, face.row); }
  double level(int kind) { return model.a.face_level[kind - 1](face.column, face.row); }
  void place(int type, double coefficient, double w, double lvl) {
    // The structure is passed by reference and may be changed; this helper drops the changes, so a
    // test that needs them calls the function directly.
    SegmentStructure s{type, coefficient, w, lvl};
    place_segment_structure(model.a, face, s);
  }
};

// Openings of different width on one face add up, 5 + 3 = 8, and their levels are averaged, (12 +
// 8) / 2 = 10. The coefficient is simply that of the last one.
TEST_F(PlaceSegmentStructure, TwoOpeningsOfDifferentWidthsAddUpAndAverageTheirLevels) {
  place(1, 0.5, 5.0, 12.0);
  place(1, 0.6, 3.0, 8.0);
  EXPECT_EQ(code(), 1);
  EXPECT_EQ(width(1), 8.0);
  EXPECT_EQ(level(1), 10.0);
  EXPECT_EQ(model.a.face_coefficient(6, 5), 0.6);
}

// The given level 2.0 is below the mean ground (6 + 9) / 2 = 7.5, which takes its place.
TEST_F(PlaceSegmentStructure, OpeningLevelIsRaisedToTheMeanGround) {
  model.a.Z(3, 2) = 6.0;
  model.a.Z(3, 3) = 9.0;
  place(1, 0.5, 5.0, 2.0);
  EXPECT_EQ(level(1), 7.5);
}

// An equal width marks the second opening as the same one, and its level 20 is ignored; averaging
// would have given 16.
TEST_F(PlaceSegmentStructure, TheSameOpeningTwiceAddsNothing) {
  place(1, 0.5, 5.0, 12.0);
  place(1, 0.5, 5.0, 20.0);
  EXPECT_EQ(width(1), 5.0);
  EXPECT_EQ(level(1), 12.0);
}

TEST_F(PlaceSegmentStructure, WeirAcrossAnOpeningJoinsTheSetAndKeepsTheOpening) {
  place(1, 0.5, 5.0, 12.0);
  place(2, 0.45, 8.0, 10.5);
  EXPECT_EQ(code(), 5);
  EXPECT_EQ(width(1), 5.0);
  EXPECT_EQ(level(1), 12.0);
  EXPECT_EQ(width(2), 8.0);
  EXPECT_EQ(level(2), 10.5);
}

// The limits are the single-precision 0.37 and 0.57 widened to double. The clamp is written back
// to the structure itself, so the same value goes on to the next face of a segment.
TEST_F(PlaceSegmentStructure, WeirCoefficientIsClampedAndStaysClamped) {
  SegmentStructure high{2, 0.9, 8.0, 10.5};
  place_segment_structure(model.a, face, high);
  EXPECT_EQ(high.coefficient, 0.5699999928474426);
  EXPECT_EQ(model.a.face_coefficient(6, 5), 0.5699999928474426);
  SegmentStructure low{2, 0.1, 8.0, 10.5};
  place_segment_structure(model.a, face, low);
  EXPECT_EQ(model.a.face_coefficient(6, 5), 0.3700000047683716);
}

// The higher of the two cells decides: 5.0 is raised to 7.0 plus 0.1.
TEST_F(PlaceSegmentStructure, WeirIsRaisedAboveBothCells) {
  model.a.Z(3, 2) = 6.0;
  model.a.Z(3, 3) = 7.0;
  place(2, 0.45, 8.0, 5.0);
  EXPECT_EQ(level(2), 7.0 + 0.10000000149011612);
}

// The level goes from 10 to 8.0 - 0.1 = 7.9 for the first cell and, being still above the second
// cell's 7.5, on to 7.4.
TEST_F(PlaceSegmentStructure, GateIsLoweredBelowCellAThenCellB) {
  model.a.Z(3, 2) = 8.0;
  model.a.Z(3, 3) = 7.5;
  place(3, 0.6, 5.0, 10.0);
  EXPECT_EQ(level(3), 7.5 - 0.10000000149011612);
}

// A level of 0 counts as not given for kind 4.
TEST_F(PlaceSegmentStructure, OrificeWithoutALevelGetsThree) {
  place(4, 0.4, 20.0, 0.0);
  EXPECT_EQ(code(), 4);
  EXPECT_EQ(level(4), 3.0);
}

// These types match no kind, so the code stays 0 and no width is stored, but the coefficient is
// written before the type matters.
TEST_F(PlaceSegmentStructure, TypesZeroAndAboveFourChangeOnlyTheCoefficient) {
  for (int type : {0, 5, 9}) {
    SCOPED_TRACE(type);
    place(type, 0.3, 5.0, 12.0);
    EXPECT_EQ(code(), 0);
    EXPECT_EQ(model.a.face_coefficient(6, 5), 0.3);
    EXPECT_EQ(width(1), 0.0);
  }
}

// Column 11 lies between cells 5 and 6 of row 1, so the level 0 is raised to their mean ground, (4
// + 6) / 2 = 5.
TEST_F(PlaceSegmentStructure, XFaceLevelsUseTheCellsLeftAndRight) {
  model.a.Z(5, 1) = 4.0;
  model.a.Z(6, 1) = 6.0;
  SegmentStructure s{1, 0.5, 5.0, 0.0};
  place_segment_structure(model.a, Face{11, 2, true}, s);
  EXPECT_EQ(model.a.face_level[0](11, 2), 5.0);
}

}  // namespace
}  // namespace sheetflow
