#include "sheetflow/setup/outer_boundary.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir_test.h"
#include "sheetflow/units.h"
#include "../full_grid_runs.h"

namespace sheetflow {
namespace {

TEST(OpenSides, EveryBoundaryCode) {
  // N W S E for codes 0 .. 16.
  const char* const sets[] = {"----", "N---", "-W--", "--S-", "---E", "NW--", "N-S-", "N--E", "-WS-",
                              "-W-E", "--SE", "NWS-", "NW-E", "N-SE", "-WSE", "NWSE", "----"};
  for (int code = 0; code <= 16; ++code) {
    SCOPED_TRACE(code);
    const OpenSides sides = open_sides(code);
    const std::string got = std::string(sides.north ? "N" : "-") + (sides.west ? "W" : "-") +
                            (sides.south ? "S" : "-") + (sides.east ? "E" : "-");
    EXPECT_EQ(got, sets[code]);
  }
  EXPECT_EQ(open_sides(-1).north, false);
}

// A 3 x 2 grid, every cell valid: two row runs and three column runs; 10 m x 20 m cells.
class OuterBoundaryTest : public flood_test::ScratchDirTest {
 protected:
  void SetUp() override {
    RunControl& rc = model_.rc;
    rc.ncols = 3;
    rc.nrows = 2;
    rc.cell_dx = 10.0;
    rc.cell_dy = 20.0;
    rc.NDX1 = rc.NU = 2;
    rc.NDY1 = rc.NV = 3;
    rc.dike_count = rc.station_count = rc.pump_count = 1;
    allocate_model_arrays(model_);
    fill_full_grid_runs(model_);
    ModelArrays& a = model_.a;
    for (int J = 1; J <= 2; ++J) {
      for (int I = 1; I <= 3; ++I) a.xman(I, J) = 0.01 * I + 0.1 * J;
    }
    recordio::open(kCheckUnit, "2dcheck.out", recordio::Status::kUnknown);
  }

  // Ground rising toward the east and toward the north.
  void rising_ground() {
    for (int J = 1; J <= 2; ++J) {
      for (int I = 1; I <= 3; ++I) model_.a.Z(I, J) = I + 10.0 * J;
    }
  }

  int code(int i2, int j2) const { return model_.a.face_code(i2, j2); }

  Model model_;
};

TEST_F(OuterBoundaryTest, CodesOutsideTheSetsMarkNothingButStillWriteTheMaps) {
  // Flat ground: any placement would open every end.
  for (int boundary_code : {0, 16}) {
    SCOPED_TRACE(boundary_code);
    model_.rc.boundary_code = boundary_code;
    place_outer_boundaries(model_);
    EXPECT_EQ(code(1, 2), 0);
  }
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  const std::string maps =
      " u direction\n"
      "       0       0       0       0\n       0       0       0       0\n"
      " v direction\n"
      "       0       0       0\n       0       0       0\n       0       0       0\n";
  EXPECT_EQ(check, maps + maps);
  const std::string placed = "\xae\xe6\xc2\x49\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xa9\xf1\xb8\x6d\xa7\xb9\xa6\xa8\n";
  EXPECT_EQ(console.text(), placed + placed);
}

TEST_F(OuterBoundaryTest, AllSidesOpenMarksBothEndsOfEveryRun) {
  rising_ground();
  model_.rc.boundary_code = 15;
  place_outer_boundaries(model_);
  const ModelArrays& a = model_.a;
  // West end of row 1: face (1, 2), level and roughness of cell (1, 1), width cell_dy.
  EXPECT_EQ(code(1, 2), 1);
  EXPECT_EQ(a.face_level[0](1, 2), 11.0);
  EXPECT_EQ(a.face_coefficient(1, 2), a.xman(1, 1));
  EXPECT_EQ(a.face_width[0](1, 2), 20.0);
  // East end of row 2: face (7, 4), cell (3, 2).
  EXPECT_EQ(code(7, 4), 1);
  EXPECT_EQ(a.face_level[0](7, 4), 23.0);
  // North end of column 2: face (4, 5), cell (2, 2), width cell_dx.
  EXPECT_EQ(code(4, 5), 1);
  EXPECT_EQ(a.face_level[0](4, 5), 22.0);
  EXPECT_EQ(a.face_width[0](4, 5), 10.0);
  EXPECT_EQ(code(4, 1), 1);
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  EXPECT_EQ(check,
            " \xb0\xb5\xc3\xe4\xac\xc9\xbf\xe9\xa5\x58\xa7\x50\xc2\x5f\n"
            " u direction\n"
            "       1       0       0       1\n       1       0       0       1\n"
            " v direction\n"
            "       1       1       1\n       0       0       0\n       1       1       1\n");
}

TEST_F(OuterBoundaryTest, SideOutsideTheSetOpensWhereTheGroundDoesNotRiseTowardTheEdge) {
  rising_ground();
  model_.a.Z(3, 1) = 10.5;  // row 1 now falls toward the east at its end
  model_.rc.boundary_code = 2;  // west only
  place_outer_boundaries(model_);
  EXPECT_EQ(code(1, 2), 1);
  EXPECT_EQ(code(1, 4), 1);
  EXPECT_EQ(code(7, 2), 1) << "Z(3,1) <= Z(2,1)";
  EXPECT_EQ(code(7, 4), 0) << "ground rises toward the east edge";
  // South ends: Z(I,1) <= Z(I,2) everywhere; north ends rise.
  EXPECT_EQ(code(2, 1), 1);
  EXPECT_EQ(code(6, 5), 0);
}

TEST_F(OuterBoundaryTest, FlatGroundOpensEveryEndAndReplacesAStructure) {
  model_.rc.boundary_code = 1;
  model_.a.face_code(1, 2) = 6;
  model_.a.face_width[0](1, 2) = 3.0;
  place_outer_boundaries(model_);
  for (int j2 : {2, 4}) {
    EXPECT_EQ(code(1, j2), 1);
    EXPECT_EQ(code(7, j2), 1);
  }
  for (int i2 : {2, 4, 6}) {
    EXPECT_EQ(code(i2, 1), 1);
    EXPECT_EQ(code(i2, 5), 1);
  }
  EXPECT_EQ(model_.a.face_width[0](1, 2), 20.0);
}

}  // namespace
}  // namespace sheetflow
