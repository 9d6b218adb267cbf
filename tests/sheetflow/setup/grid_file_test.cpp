#include "sheetflow/setup/grid_file.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir_test.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

using flood_test::write_file;

const std::string kStars = "**************************************************\n";

// Records 12 to 30 of a 3 x 2 grid with every cell valid.
std::string run_lists(const std::string& ndxx_row2 = "       1       3\n") {
  return "       xllcorner       yllcorner\n"
         "NC       1000.00          100.00\n" +
         kStars + "***     for  NDX(NDX1)\nAO     1       2\n" +
         kStars + "***     for  NDY(NDY1)\nAP     1       2       3\n" +
         kStars + "***     for  NVX(NV)\nAQ     2       4       6\n" +
         kStars + "***     for  NUY(NU)\nAR     2       4\n" +
         kStars + "***     for  NDXX(I,1) NDXX(I,2)\nAS     1       3\n" + ndxx_row2 +
         kStars + "***     for  NDYY(I,1) NDYY(I,2)\nAT     1       2\n       1       2\n"
                  "       1       2\n" +
         kStars + "***     for  NVXX(I,1) NVXX(I,2), I=1,NV\nAU     3       3\n"
                  "       3       3\n       3       3\n" +
         kStars + "***     for  NUYY(I,1) NUYY(I,2), I=1,NU\nAV     3       5\n       3       5\n";
}

// Rows come in the order J = 1, 2, from south to north: the first NE row is 110, the corner's 100
// plus half a cell. The first NF row holds two no-data codes, of which only -9999.0 is replaced.
const std::string kCoordinateBlock =
    " input x , y , z data\n----------------------------------------\n"
    "ND   1010.   1030.   1050.\nND   1010.   1030.   1050.\n"
    "NE    110.    110.    110.\nNE    130.    130.    130.\n"
    "NF -9999.0  -999.0     2.5\nNF     1.0     2.0     3.0\n";

// The first row has a zero, a negative and a tiny positive value, the three sides of the test for
// taking the default.
const std::string kRoughnessBlock =
    "***     for  xman(i,j),i=1,ncols\n" + kStars +
    "NM  0.0000 -0.0100  0.0001\nNM  0.0300  0.0300  0.0300\n";

// The first row has 1.00 at the limit, 0.99 just below it and a negative value; the 0.25 in the
// second row is an ordinary cover.
const std::string kCoverBlock =
    "***     for  cover(i,j),i=1,ncols\n" + kStars +
    "NC    1.00    0.99   -0.50\nNC    0.25    0.00    0.10\n";

class GridFileTest : public flood_test::ScratchDirTest {
 protected:
  // The counts must be set before allocate_model_arrays, which takes the array sizes from them.
  // NDX1 and NU count rows of cells and of x faces, here 2; NDY1 and NV count columns of cells and
  // of y faces, here 3.
  void SetUp() override {
    RunControl& rc = model_.rc;
    rc.ncols = 3;
    rc.nrows = 2;
    rc.cellsize = rc.cell_dx = 20.0;
    rc.cell_dy = 20.0;
    rc.NDX1 = rc.NU = 2;
    rc.NDY1 = rc.NV = 3;
    rc.roughness_switch = 1;
    rc.cover_fraction_switch = 1;
    rc.default_xman = 0.05;
    rc.dike_count = rc.station_count = rc.pump_count = 1;
    allocate_model_arrays(model_);
  }

  void read(const std::string& body) {
    write_file("grid.dat", body);
    // Both units are opened first, because read_grid_file works on open units: it reads from one
    // and echoes to the other.
    recordio::open(kGridUnit, "grid.dat", recordio::Status::kOld);
    recordio::open(kCheckUnit, "2dcheck.out", recordio::Status::kUnknown);
    read_grid_file(model_);
  }

  Model model_;
};

TEST_F(GridFileTest, PreProcessorFileGivesListsCoordinatesAndReplacements) {
  // All four blocks are needed here, since grid_variant is left as it is and both switches are on.
  read(run_lists() + kCoordinateBlock + kRoughnessBlock + kCoverBlock);
  const ModelArrays& a = model_.a;
  EXPECT_FALSE(recordio::is_open(kGridUnit)) << "the set-up closes the grid file";
  EXPECT_EQ(model_.rc.xllcorner, 1000.0);
  EXPECT_EQ(model_.rc.yllcorner, 100.0);
  EXPECT_EQ(a.NDX(2), 2);
  EXPECT_EQ(a.NVX(3), 6);
  EXPECT_EQ(a.NDXX(2, 2), 3);
  EXPECT_EQ(a.NUYY(1, 1), 3);
  EXPECT_EQ(a.x(3, 2), 1050.0);
  EXPECT_EQ(a.y(1, 2), 130.0);

  // Each replacement rule is checked on both sides, on a value that is changed and on a close one
  // that is kept.
  const struct {
    const char* what;
    double got, want;
  } values[] = {
      {"Z of -9999.0 becomes ground level 0", a.Z(1, 1), 0.0},
      {"another no-data code stays an elevation", a.Z(2, 1), -999.0},
      {"Z as read", a.Z(3, 1), 2.5},
      {"xman 0 takes the default", a.xman(1, 1), 0.05},
      {"negative xman takes the default", a.xman(2, 1), 0.05},
      {"a small xman stays", a.xman(3, 1), 0.0001},
      {"cover 1.00 is open ground", a.cover(1, 1), 0.0},
      {"cover 0.99 stays", a.cover(2, 1), 0.99},
      {"negative cover is open ground", a.cover(3, 1), 0.0},
      {"cover 0.25 stays", a.cover(1, 2), 0.25},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(v.got, v.want);
  }

  // The leading "/" of the corner record leaves an empty record; skipped captions leave
  // nothing; x and y are shown wider; Z is not shown; xman as read, cover as corrected.
  EXPECT_EQ(closed_file(kCheckUnit, "2dcheck.out"),
            "\nNC       1000.00          100.00\n"
            "AO     1       2\n"
            "AP     1       2       3\n"
            "AQ     2       4       6\n"
            "AR     2       4\n"
            "AS     1       3\n       1       3\n"
            "AT     1       2\n       1       2\n       1       2\n"
            "AU     3       3\n       3       3\n       3       3\n"
            "AV     3       5\n       3       5\n"
            "ND          1010.0          1030.0          1050.0\n"
            "ND          1010.0          1030.0          1050.0\n"
            "NE           110.0           110.0           110.0\n"
            "NE           130.0           130.0           130.0\n"
            "NM  0.0000 -0.0100  0.0001\nNM  0.0300  0.0300  0.0300\n"
            "NC    0.00    0.99    0.00\nNC    0.25    0.00    0.10\n");
}

// Centres are computed as corner + (I - 0.5) * 20, in the margin too: column 0 gives 990 and
// column 5, two past the last, gives 1090. With no elevations in the file, Z is 0.
TEST_F(GridFileTest, VariantOneHasNoCoordinateBlockAndCentresEveryCell) {
  model_.rc.grid_variant = 1;
  read(run_lists() + kRoughnessBlock + kCoverBlock);
  const ModelArrays& a = model_.a;
  EXPECT_EQ(a.x(1, 1), 1010.0);
  EXPECT_EQ(a.x(0, 1), 990.0);
  EXPECT_EQ(a.x(5, 2), 1000.0 + 4.5 * 20.0);
  EXPECT_EQ(a.y(2, 0), 90.0);
  EXPECT_EQ(a.y(2, 2), 130.0);
  EXPECT_EQ(a.Z(2, 2), 0.0);
  EXPECT_EQ(a.xman(3, 1), 0.0001);
  EXPECT_EQ(a.cover(2, 1), 0.99);
}

// The elevations have a two-line caption of their own and no x or y, so centres are computed for
// the 3 x 2 cells and the margin stays 0.
TEST_F(GridFileTest, OtherVariantsReadElevationGroupsAndCentreRealCellsOnly) {
  model_.rc.grid_variant = 2;
  read(run_lists() + "***     elevations\n" + kStars +
       "NF-9999.    3.70    3.80\nNF  3.30    3.40    3.60\n" + kRoughnessBlock + kCoverBlock);
  const ModelArrays& a = model_.a;
  EXPECT_EQ(a.Z(1, 1), -9999.0) << "only the coordinate block replaces -9999";
  EXPECT_EQ(a.Z(3, 2), 3.6);
  EXPECT_EQ(a.x(3, 2), 1050.0);
  EXPECT_EQ(a.x(0, 1), 0.0) << "the margin keeps no centre";
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  // -9999.00 needs eight characters and the first field of the echo has six, so it is filled with
  // asterisks. The stored value is not affected.
  EXPECT_NE(check.find("AV     3       5\n       3       5\nNF******    3.70    3.80\n"
                       "NF  3.30    3.40    3.60\nNM"),
            std::string::npos)
      << check;
}

// With the roughness switch off the file has no NM block, and every cell takes default_xman. The
// cover block is still there, but its 0.99 and 0.25 must not reach the array.
TEST_F(GridFileTest, SwitchesTakeDefaultRoughnessAndClearCover) {
  model_.rc.roughness_switch = 0;
  model_.rc.cover_fraction_switch = 0;
  read(run_lists() + kCoordinateBlock + kCoverBlock);
  for (int J = 1; J <= 2; ++J) {
    for (int I = 1; I <= 3; ++I) {
      SCOPED_TRACE(std::to_string(I) + "," + std::to_string(J));
      EXPECT_EQ(model_.a.xman(I, J), 0.05);
      EXPECT_EQ(model_.a.cover(I, J), 0.0);
    }
  }
}

// The second row's run ends in column 4, one past the grid, and would lead later loops outside the
// cells. The message must give the entry, the value and the file, so that a user can find the
// record.
TEST_F(GridFileTest, RunOutsideTheGridIsRefused) {
  try {
    read(run_lists("       1       4\n") + kCoordinateBlock + kRoughnessBlock + kCoverBlock);
    FAIL() << "a row run ending in column 4 of a 3-column grid was accepted";
  } catch (const recordio::FatalError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("NDXX(2,2)"), std::string::npos) << message;
    EXPECT_NE(message.find("\"4\""), std::string::npos) << message;
    EXPECT_NE(message.find("grid.dat"), std::string::npos) << message;
  }
}

TEST_F(GridFileTest, ValidRunListsPassTheCheckAtTheGridEdges) {
  ModelArrays& a = model_.a;
  // One-cell runs in the last column and the last row: the faces beyond stay in the array.
  a.NDX(1) = 1, a.NDX(2) = 2;
  // A run of one cell has no inner face, and its face run comes out empty with the start past the
  // end: cell 3 alone gives 2 * 3 + 1 = 7 to 2 * 3 - 1 = 5. The check has to accept such pairs.
  a.NDXX(1, 1) = a.NDXX(1, 2) = 3;
  a.NDXX(2, 1) = 1, a.NDXX(2, 2) = 3;
  for (int k = 1; k <= 3; ++k) {
    a.NDY(k) = k;
    a.NDYY(k, 1) = a.NDYY(k, 2) = 2;
    a.NVX(k) = 2 * k;
    // The single cell in row 2 gives the empty run 5 to 3 in the same way.
    a.NVXX(k, 1) = 5, a.NVXX(k, 2) = 3;
  }
  a.NUY(1) = 2, a.NUY(2) = 4;
  a.NUYY(1, 1) = 7, a.NUYY(1, 2) = 5;
  a.NUYY(2, 1) = 3, a.NUYY(2, 2) = 5;
  EXPECT_NO_THROW(check_run_lists(model_));
  // Row 1 is odd like a proper y face but is the southern border of the grid, and inner faces
  // start at 3, so it is refused for its range and not its parity.
  a.NVXX(2, 1) = 1;
  EXPECT_THROW(check_run_lists(model_), recordio::FatalError);
}

// A doubled index inside its range but of the wrong parity names a cell centre or a corner,
// not a face: refused with the entry and the value.
TEST_F(GridFileTest, RunListEntriesThatNameNoFaceAreRefused) {
  ModelArrays& a = model_.a;
  // Restores full, valid lists before each case, so the entry changed afterwards is the only wrong
  // one. An x face lies in an even row and an odd column, a y face in an even column and an odd
  // row, which is what NUY, NUYY, NVX and NVXX hold here.
  auto valid = [&] {
    for (int k = 1; k <= 2; ++k) {
      a.NDX(k) = k;
      a.NDXX(k, 1) = 1, a.NDXX(k, 2) = 3;
      a.NUY(k) = 2 * k;
      a.NUYY(k, 1) = 3, a.NUYY(k, 2) = 5;
    }
    for (int k = 1; k <= 3; ++k) {
      a.NDY(k) = k;
      a.NDYY(k, 1) = 1, a.NDYY(k, 2) = 2;
      a.NVX(k) = 2 * k;
      a.NVXX(k, 1) = a.NVXX(k, 2) = 3;
    }
  };
  struct Case {
    // Points into the model's arrays, which are not allocated again during the test, so the
    // address still holds after valid() has rewritten the values.
    int* entry;
    int value;
    const char* quoted;
  };
  const Case cases[] = {
      {&a.NUY(2), 3, "NUY(2) must be even"},
      {&a.NUYY(1, 1), 4, "NUYY(1,1) must be odd"},
      {&a.NUYY(2, 2), 2, "NUYY(2,2) must be odd"},
      {&a.NVX(3), 5, "NVX(3) must be even"},
      {&a.NVXX(1, 2), 2, "NVXX(1,2) must be odd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    valid();
    // Shows that the restored lists pass, so the refusal below can only come from the changed
    // entry.
    ASSERT_NO_THROW(check_run_lists(model_));
    *c.entry = c.value;
    try {
      check_run_lists(model_);
      ADD_FAILURE() << "accepted";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.quoted), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(c.value)), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace sheetflow
