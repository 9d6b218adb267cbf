/*
 * Checks what write_step_outputs writes when a step ends at a snapshot time: a single text file,
 * or ten files when output_mode is 1 or 2. The Snapshot fixture sets depths and a few face flows
 * by hand and puts the driver at the matching step; the tests change the step, the mode or the
 * model and read the files back. The same call also updates peak and wet-cell statistics. The
 * helpers prefixed_name and flow_direction are tested without a model.
 */
#include "sheetflow/run/snapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "hand_made_model.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/run/outputs.h"
#include "test_files.h"

namespace sheetflow {
namespace {

using flood_test::read_file;
using flood_test::ScratchDir;
using testing::make_model;

// A 2 x 1 grid with one snapshot at 0.5 h (step 180 of 10 s), flows on a few faces.
class Snapshot : public ::testing::Test {
 protected:
  Snapshot() : model(make_model({.ncols = 2, .nrows = 1, .snapshots = 1})) {
    ModelArrays& a = model.a;
    a.snapshot_time(1) = 0.5;
    a.snapshot_name(1) = "abc1.out            ";
    model.rc.report_interval = 1.0e9;  // no volume-balance record at these steps
    a.U(3, 2) = 0.5;                   // face between the two cells
    a.U(5, 2) = -1.5;                  // east face of cell 2
    a.V(2, 3) = 0.14;                  // north face of cell 1
    a.D(1, 1) = 0.501;
    a.Z(1, 1) = 9.9;
    a.Z(2, 1) = 10.0;
    a.x(1, 1) = 1005.0;
    a.x(2, 1) = 1015.0;
    a.y(1, 1) = 2005.0;
    a.y(2, 1) = 2005.0;
    a.depth_after_sweep(1, 1) = 0.501;
    model.driver.step = 180;
  }

  ScratchDir scratch;
  Model model;
};

TEST_F(Snapshot, TextFormByteForByte) {
  write_step_outputs(model);
  // U and V are each written as one run of 5 x 3 values, first index fastest, eight to a line.
  // U(3, 2) is value 5 + 3 = 8 and closes the first line; V(2, 3) is value 10 + 2 = 12, the fourth
  // of the second line.
  const std::string zeros7 =
      "     0.000     0.000     0.000     0.000     0.000     0.000     0.000";
  // Depths are shown without minimum_depth, so 0.501 prints as 0.500, and DF adds that to the
  // elevation: 9.9 + 0.5 = 10.4.
  const std::string expected =
      "       2      1    10.000    10.000\r\n"
      " T=       0\r\n"  // 0.5 h shows as its truncation
      " U(I,J)\r\n" +
      zeros7 + "     0.500\r\n" +
      "     0.000    -1.500     0.000     0.000     0.000     0.000     0.000\r\n"
      " V(I,J)\r\n" +
      zeros7 + "     0.000\r\n" +
      "     0.000     0.000     0.000     0.140     0.000     0.000     0.000\r\n"
      " D(I,J)\r\n"
      "     0.500     0.000\r\n"
      " DF(I,J)\r\n"
      "    10.400    10.000\r\n";
  EXPECT_EQ(read_file("abc1.out"), expected);
  EXPECT_FALSE(recordio::is_open(201));
  // The statistics were updated with the snapshot.
  EXPECT_EQ(model.a.peak_depth(1, 1), 0.501);
}

TEST_F(Snapshot, WholeHourShowsInTheTimeField) {
  model.a.snapshot_time(1) = 2.0;
  model.driver.step = 720;
  write_step_outputs(model);
  EXPECT_NE(read_file("abc1.out").find("\r\n T=       2\r\n"), std::string::npos);
}

TEST_F(Snapshot, NoMatchingTimeWritesNothing) {
  model.driver.step = 181;
  write_step_outputs(model);
  EXPECT_FALSE(std::filesystem::exists("abc1.out"));
  EXPECT_EQ(model.a.peak_depth(1, 1), 0.0);
}

TEST_F(Snapshot, RasterFormWritesTenFiles) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    model.rc.output_mode = mode;
    write_step_outputs(model);
    for (const char* name : {"df01.out", "dfz1.out", "uu01.out", "vv01.out", "uva1.out", "rai1.out",
                             "dur1.out", "max1.out", "u001.out", "v001.out"}) {
      EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("abc1.out"));
    // Each of the ten files has its own unit, 201, 301 and so on up to 1101, and must be closed
    // again when the call returns.
    for (int unit = 201; unit <= 1101; unit += 100) EXPECT_FALSE(recordio::is_open(unit));
  }
  const recordio::RasterHeader header{2, 1, 1000.0, 2000.0, 10.0, -9999};
  std::string head;
  for (const std::string& line : recordio::format_raster_header(header)) head += line + "\r\n";
  // uu01 and vv01 hold the mean of a cell's two opposite faces: (0 + 0.5) / 2 = 0.25 and (0.5 -
  // 1.5) / 2 = -0.5. u001 and v001 hold the east and north face values as they are.
  EXPECT_EQ(read_file("uu01.out"), head + "   0.25  -0.50\r\n");
  EXPECT_EQ(read_file("vv01.out"), head + "   0.07   0.00\r\n");
  EXPECT_EQ(read_file("u001.out"), head + "   0.50  -1.50\r\n");
  EXPECT_EQ(read_file("v001.out"), head + "   0.14   0.00\r\n");
  EXPECT_EQ(read_file("df01.out"), head + "   0.50   0.00\r\n");
  EXPECT_EQ(read_file("dfz1.out"), head + "  10.40  10.00\r\n");
  EXPECT_EQ(read_file("max1.out"), head + "   0.50   0.00\r\n");
}

TEST_F(Snapshot, VelocityRecordsLeaveOutCellsAtElevationZero) {
  model.rc.output_mode = 1;
  write_step_outputs(model);
  // Cell 1: u = 0.25, v = 0.07; cell 2: u = -0.5, v = 0 (direction 180).
  const double speed = std::sqrt(0.25 * 0.25 + 0.07 * 0.07);
  char first[80];
  std::snprintf(first, sizeof first, "%16.4f%16.4f%16.4f%16.4f\r\n", 1005.0, 2005.0, speed,
                std::atan2(0.07, 0.25) * 180.0 / 3.141592653589793);
  EXPECT_EQ(
      read_file("uva1.out"),
      std::string(first) + "       1015.0000       2005.0000          0.5000        180.0000\r\n");

  // An elevation of 0 takes cell 1 out of the record file. The second call rewrites the file from
  // the start, so just the line of cell 2 remains.
  model.a.Z(1, 1) = 0.0;
  write_step_outputs(model);
  EXPECT_EQ(read_file("uva1.out"),
            "       1015.0000       2005.0000          0.5000        180.0000\r\n");
}

TEST_F(Snapshot, EqualTimesGiveTwoSnapshots) {
  // The fixture's model has room for one snapshot, so a new one replaces it and the interval,
  // depth and step are set again.
  model = make_model({.ncols = 2, .nrows = 1, .snapshots = 2});
  model.rc.report_interval = 1.0e9;
  model.rc.wet_threshold = 0.1;
  model.a.snapshot_time(1) = 0.5;
  model.a.snapshot_time(2) = 0.5;
  model.a.snapshot_name(1) = "first.out           ";
  model.a.snapshot_name(2) = "second.out          ";
  model.a.depth_after_sweep(1, 1) = 0.5;
  model.driver.step = 180;
  write_step_outputs(model);
  EXPECT_TRUE(std::filesystem::exists("first.out"));
  EXPECT_TRUE(std::filesystem::exists("second.out"));
  EXPECT_EQ(model.a.wet_state(1, 1), 1);
  EXPECT_EQ(model.a.wet_start_time(1, 1), 1800.0);
}

TEST_F(Snapshot, StationFileOnTheSnapshotUnitIsKeptOpen) {
  // With over a hundred output stations, station 101 owns unit 201.
  recordio::open(201, "station101.out", recordio::Status::kUnknown);
  static const recordio::Layout kLine("(A4)");
  recordio::write(201, kLine, "one ");
  write_step_outputs(model);
  // The next write needs an open unit, hence the ASSERT. The second line then shows that the
  // snapshot neither closed the station file nor put its own text into it.
  ASSERT_TRUE(recordio::is_open(201));
  recordio::write(201, kLine, "two ");
  recordio::close(201);
  EXPECT_EQ(read_file("station101.out"), "one \r\ntwo \r\n");
  EXPECT_NE(read_file("abc1.out").find(" T=       0"), std::string::npos);
}

TEST(SnapshotNames, PrefixReplacesTheFirstThreeCharacters) {
  EXPECT_EQ(prefixed_name("snap1.out           ", "dfz"), "dfzp1.out           ");
  EXPECT_EQ(prefixed_name("ab", "uva"), "uva");
}

TEST(FlowDirection, AxesExactlyOtherwiseArcTangent) {
  struct Case {
    double u, v, degrees;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0},     {0.0, 2.0, 90.0},   {0.0, -2.0, -90.0}, {-1.0, 0.0, 180.0},
      {-1.0, -0.0, 180.0}, {1.0, 0.0, 0.0},    {1.0, 1.0, 45.0},   {-1.0, -1.0, -135.0},
      {-1.0, 1.0, 135.0},  {1.0, -1.0, -45.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "u=" << c.u << " v=" << c.v);
    EXPECT_NEAR(flow_direction(c.u, c.v), c.degrees, 1e-12);
  }
  // std::atan2(-0.0, -1.0) gives minus pi, so a negative zero needs its own treatment to come out
  // as +180. This check and the next are exact, where the table allows 1e-12.
  EXPECT_EQ(flow_direction(-1.0, -0.0), 180.0);
  EXPECT_EQ(flow_direction(0.3, 0.7), std::atan2(0.7, 0.3) * 180.0 / 3.141592653589793);
}

}  // namespace
}  // namespace sheetflow
