/*
 * Checks the reading of rain gauges and point sources from unit 1, placed either by cell or by
 * coordinates. Gauges are spread over the grid by giving each cell in a column run its nearest
 * station, while point sources are turned into cells and checked against the row runs. The
 * resulting map goes to the check file as RA records. Bad input ends in a stop code or a fatal
 * error, and the tests also check what had been written by then.
 */
#include "sheetflow/setup/stations.h"

#include <gtest/gtest.h>

#include "setup_inputs_fixture.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {
namespace {

using flood_test::read_text;
using flood_test::write_file;
using testing::Counts;
using testing::SetupInputsTest;

// The 1 is added before truncating: 1079.99 gives 1.99975 + 1, so column 2. For a point less than
// one cell west of the origin this order gives 0, whereas truncating the quotient first would give
// 1. Values beyond the range of int are held at its limits.
TEST(CellIndexOf, TruncatesTheWholeValueTowardZero) {
  struct Case {
    double v;
    int index;
  } cases[] = {
      {1080.0, 3},    // on the western edge of column 3
      {1079.99, 2},   //
      {1000.0, 1},    //
      {990.0, 0},     // half a cell west: -0.5 + 1 truncates to 0
      {960.0, 0},     // -1 + 1
      {920.0, -1},    // -2 + 1
      {1e30, INT_MAX},
      {-1e30, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(cell_index_of(c.v, 1000.0, 40.0), c.index);
  }
}

class ReadStations : public SetupInputsTest {
 protected:
  // 4 x 3 cells of 40 m from (1000, 2000), two stations, series of 3 values.
  Model model = make_grid_model(4, 3, 40.0, 40.0, 1000.0, 2000.0, 0.0, Counts{2, 1, 1, 2});

  // Two label lines are put in front of the records because the reader skips them. Unit 95
  // receives the station map as a grid. A normal return closes it, but a test that expects an
  // exception must close both units before calling run() again.
  void run(const std::string& records) {
    write_file("rain.dat", "label\nlabel\n" + records);
    recordio::open(1, "rain.dat", recordio::Status::kOld);
    recordio::open(95, "thiesms.grd", recordio::Status::kUnknown);
    read_stations(model);
  }
};

TEST_F(ReadStations, GaugesByCellStandAtTheCellCornerAndShareTheGrid) {
  model.rc.rain_mode = 1;
  run("RS     1       1       1    2.00\n"
      "RV 10.00   20.00    5.00\n"
      "RS     2       4       3    4.00\n"
      "RV  0.00   30.00    1.00\n");
  EXPECT_EQ(model.rc.station_index_flag, 1);
  // A gauge given by cell stands at the cell's lower-left corner: column 4 gives 1000 + 3 * 40 =
  // 1120 and row 3 gives 2000 + 2 * 40 = 2080.
  EXPECT_EQ(model.a.station_x(2), 1120.0);
  EXPECT_EQ(model.a.station_y(2), 2080.0);
  EXPECT_EQ(model.a.station_value(2), 4.0);
  EXPECT_EQ(model.a.station_series(1, 2), 30.0);
  const std::string check = check_file();
  // The first RA line is row 1. Cell (2, 2), centred at (1060, 2060), has squared distances 7200
  // and 4000, so it takes station 2. Cell (1, 3) has 10400 to both and stays with station 1.
  EXPECT_EQ(check,
            "RS     1       1       1    2.00\n"
            "RV 10.00   20.00    5.00\n"
            "RS     2       4       3    4.00\n"
            "RV  0.00   30.00    1.00\n"
            "RA       1       1       2       2\n"
            "RA       1       2       2       2\n"
            "RA       1       2       2       2\n");
  EXPECT_FALSE(recordio::is_open(95));
  EXPECT_NE(read_text("thiesms.grd").find("   1.00   2.00   2.00   2.00\n"), std::string::npos);
}

TEST_F(ReadStations, EqualDistanceGoesToTheEarlierStation) {
  model.rc.rain_mode = 3;
  model.rc.station_record_variant = 1;
  // Cell (2, 2) has its centre at (1060, 2060); both gauges are 20 m from it.
  run("RS     2     1040.000        2060.000    0.00\n"
      "RV  0.00    0.00    0.00\n"
      "RS     1     1080.000        2060.000    0.00\n"
      "RV  0.00    0.00    0.00\n");
  // Earlier means read earlier, not numbered lower: station 2 comes first in the file and wins the
  // tie.
  EXPECT_EQ(model.a.cell_station(2, 2), 2);
  EXPECT_EQ(model.a.cell_station(3, 2), 1);
  EXPECT_EQ(model.rc.station_index_flag, 0);
}

// Both gauges stand at the same corner, so every mapped cell ties and takes station 1. The 7
// stored beforehand shows that a cell outside the runs is not written.
TEST_F(ReadStations, CellsOutsideTheColumnRunsKeepTheirValue) {
  model.rc.rain_mode = 1;
  model.a.NDYY(4, 2) = 2;  // column 4 runs over rows 1 and 2 only
  model.a.cell_station(4, 3) = 7;
  run("RS     1       1       1    0.00\nRV  0.00    0.00    0.00\n"
      "RS     2       1       1    0.00\nRV  0.00    0.00    0.00\n");
  EXPECT_EQ(model.a.cell_station(4, 3), 7);
  EXPECT_EQ(model.a.cell_station(4, 2), 1);
}

TEST_F(ReadStations, PointSourcesByCoordinatesTakeTheCellOfTheirEdge) {
  model.rc.rain_mode = 0;
  model.rc.source_switch = 1;
  model.rc.station_record_variant = 1;
  run("RS     1     1080.000        2000.000    0.00\n"
      "RV  0.00    0.00    0.00\n"
      "RS     2     1159.999        2119.999    0.00\n"
      "RV  0.00    0.00    0.00\n");
  EXPECT_EQ(model.a.ireg(1, 1), 3);
  EXPECT_EQ(model.a.ireg(2, 1), 1);
  // 1159.999 is just short of the edge at 1160, so the column is still 4; on the edge it would be
  // 5.
  EXPECT_EQ(model.a.ireg(1, 2), 4);
  EXPECT_EQ(model.a.ireg(2, 2), 3);
  // Point sources are not mapped: the map is written as the storage holds it.
  EXPECT_NE(check_file().find("RA       0       0       0       0\n"), std::string::npos);
}

// Both sources are outside the runs: row 2 now starts at column 2, and column 5 is beyond the
// grid.
TEST_F(ReadStations, PointSourceOutsideTheRowRunsStopsWith3001AfterAllAreRead) {
  model.rc.rain_mode = 0;
  model.rc.source_switch = 1;
  model.a.NDXX(2, 1) = 2;  // row 2 runs from column 2
  try {
    run("RS     1       1       2    0.00\nRV  0.00    0.00    0.00\n"
        "RS     2       5       1    0.00\nRV  0.00    0.00    0.00\n");
    FAIL() << "no stop";
  } catch (const recordio::StopRun& stop) {
    EXPECT_EQ(stop.code(), 3001);
  }
  const std::string text = console.text();
  EXPECT_EQ(text.find(" ireg(1,),ireg(1,) station position error!"), 0u) << text;
  // The one line break, at the end, shows that the run stops at the first bad source and does not
  // report the second.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_NE(text.find(" 1 "), std::string::npos) << text;
  // Both stations were read and echoed first.
  EXPECT_NE(check_file().find("RS     2       5       1    0.00\n"), std::string::npos);
}

TEST_F(ReadStations, RainModeOutsideZeroToFourStopsWith2000) {
  for (int mode : {5, -1}) {
    SCOPED_TRACE(mode);
    model.rc.rain_mode = mode;
    try {
      run("RS     1       1       1    0.00\n");
      FAIL() << "no stop";
    } catch (const recordio::StopRun& stop) {
      EXPECT_EQ(stop.code(), 2000);
    }
    recordio::close(1);
    recordio::close(95);
  }
  // The mode is checked before any station is echoed, so neither the check file nor the console
  // receives text.
  EXPECT_EQ(check_file(), "");
  EXPECT_EQ(console.text(), "");
}

// The numbers 3 and 0 lie just past either end of the allowed range. This raises a FatalError that
// names the file and the range, not a StopRun with a code.
TEST_F(ReadStations, StationNumberOutsideTheTablesIsRefused) {
  model.rc.rain_mode = 1;
  for (const char* record : {"RS     3       1       1    0.00\n", "RS     0       1       1    0.00\n"}) {
    SCOPED_TRACE(record);
    try {
      run(std::string(record) + "RV  0.00    0.00    0.00\n");
      FAIL() << "no error";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("rain.dat"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("outside 1 .. 2"), std::string::npos) << e.what();
    }
    recordio::close(1);
    recordio::close(95);
  }
}

// The text after the labels would not parse as a station, so a normal return shows that it was
// left unread. The map is still written, with its zeros.
TEST_F(ReadStations, ModeZeroWithoutSourcesReadsOnlyTheLabels) {
  model.rc.rain_mode = 0;
  run("not a station record\n");
  EXPECT_EQ(check_file(),
            "RA       0       0       0       0\n"
            "RA       0       0       0       0\n"
            "RA       0       0       0       0\n");
}

}  // namespace
}  // namespace sheetflow
