/*
 * Checks the conversion of coordinates to cell indices and the reader that takes snapshot,
 * station, pump and halving-time tables from the run control file. Each reader test sizes the
 * model with set_counts, writes and opens its inputs with open_files, then calls read_run_tables
 * and compares arrays, console and check file. That order matters: the arrays must have their
 * final size, and the units must be open, before the reader runs. Positions are judged against the
 * row runs set by the fixture.
 */
#include "sheetflow/setup/run_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "scratch_dir_test.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

using flood_test::write_file;

// The index is the distance from the origin in cells, cut to a whole number, plus one: (130 - 100)
// / 10 = 3 gives 4. The distance loses its sign, so 85 is 1.5 cells away and gives 2. Quotients
// too large for an int, including the infinity from a zero cell size, must become INT_MAX, since
// converting them directly is undefined in C++.
TEST(CellIndex, CoordinatesToCells) {
  const struct {
    const char* name;
    double v, origin, cellsize;
    int want;
  } cases[] = {
      {"inside the fourth cell", 130.0, 100.0, 10.0, 4},
      {"a western edge takes the cell east of it", 1030.0, 1000.0, 10.0, 4},
      {"first cell", 100.5, 100.0, 10.0, 1},
      {"left of the origin mirrors", 85.0, 100.0, 10.0, 2},
      {"far outside gives an index no run holds", 1e30, 0.0, 10.0, INT_MAX},
      {"zero cell size", 5.0, 0.0, 0.0, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cell_index(c.v, c.origin, c.cellsize), c.want);
  }
}

// A 3 x 2 grid whose second row run covers columns 2 and 3 only.
class RunTablesTest : public flood_test::ScratchDirTest {
 protected:
  void SetUp() override {
    RunControl& rc = model_.rc;
    rc.ncols = 3;
    rc.nrows = 2;
    rc.cellsize = 10.0;
    rc.xllcorner = 0.0;
    rc.yllcorner = 100.0;
    rc.NDX1 = rc.NU = 2;
    rc.NDY1 = rc.NV = 3;
    rc.dike_count = rc.station_count = 1;
    allocate_model_arrays(model_);
    set_row_runs();
  }

  // pumps serves as both flag and count; with none, pump_count stays 1 so that the pump arrays
  // keep one place. The row runs live in the arrays just allocated, so they are written again
  // afterwards.
  void set_counts(int snapshots, int stations, int pumps) {
    model_.rc.snapshot_count = snapshots;
    model_.rc.station_output_count = stations;
    model_.rc.pump_flag = pumps;
    model_.rc.pump_count = pumps == 0 ? 1 : pumps;
    allocate_model_arrays(model_);
    set_row_runs();
  }

  // Row 1: columns 1-3; row 2: columns 2-3.
  void set_row_runs() {
    // NDXX holds the first and last column of a run. Cell (1, 2) stays uncovered, and the two
    // refusal tests aim at it.
    ModelArrays& a = model_.a;
    a.NDX(1) = 1;
    a.NDXX(1, 1) = 1;
    a.NDXX(1, 2) = 3;
    a.NDX(2) = 2;
    a.NDXX(2, 1) = 2;
    a.NDXX(2, 2) = 3;
  }

  void open_files(const std::string& tables, const std::string& names) {
    write_file("run.ctl", tables);
    write_file("files.lst", names);
    recordio::open(kRunControlUnit, "run.ctl", recordio::Status::kOld);
    recordio::open(kFileListUnit, "files.lst", recordio::Status::kOld);
    recordio::open(kCheckUnit, "2dcheck.out", recordio::Status::kUnknown);
  }

  Model model_;
};

// Twelve snapshots overflow a record of ten, so the table continues on a second line. Units are
// numbered from a base: snapshot 12 gets 212, station 2 gets 102. The file list names the snapshot
// files first, then the station files.
TEST_F(RunTablesTest, TablesAreReadEchoedAndTheStationFilesOpened) {
  set_counts(12, 2, 1);
  // A value the file does not contain, so the 99.0 checked below can only come from the HT record.
  model_.rc.halving_time = -1.0;
  open_files(
      "*** R10\n  snapshot times\n"
      "SN  0.50    1.00    2.00    3.00    4.00    5.00    6.00    7.00    8.00    9.00\n"
      "     10.0    11.0\n"
      "*** R11\n  stations\n"
      "ST     5       7        0.0000      105.0000   0.500\n"
      "       2       1        0.0000        0.0000   0.000\n"
      "*** R12\n  pumps\nPU     0       0       25.0000      115.0000\n"
      "*** R13\n  stages\nPS  1.00   2.000   0.100   0.400\n"
      "*** R14\n  discharge\nPQ  0.25\n"
      "*** R15\n  halving\nHT 99.00\n",
      "snap01.out\nsnap02.out\nsnap03.out\nsnap04.out\nsnap05.out\nsnap06.out\n"
      "snap07.out\nsnap08.out\nsnap09.out\nsnap10.out\nsnap11.out\nsnap12.out\n"
      "stationA.out\nstationB.out\n");
  read_run_tables(model_);
  const ModelArrays& a = model_.a;
  EXPECT_EQ(a.snapshot_time(12), 11.0);
  EXPECT_EQ(a.snapshot_unit(12), 212);
  EXPECT_EQ(a.station_unit(2), 102);
  // x = 0 and y = 105 is a coordinate: both indices come from it.
  EXPECT_EQ(a.IA(1), 1);
  EXPECT_EQ(a.IB(1), 1);
  // Both coordinates of station 2 are zero, which means none were given, so the indices 2 and 1
  // from the file stand.
  EXPECT_EQ(a.IA(2), 2);
  EXPECT_EQ(a.station_extra(1), 0.5);
  EXPECT_EQ(a.station_name(2), "stationB.out        ");
  // The pump's indices come from its coordinates: 25 / 10 = 2.5 gives column 3, and (115 - 100) /
  // 10 = 1.5 gives row 2.
  EXPECT_EQ(a.npum(1, 1), 3);
  EXPECT_EQ(a.npum(1, 2), 2);
  EXPECT_EQ(a.pump_failure_time(1), 0.4);
  EXPECT_EQ(a.pump_discharge(1), 0.25) << "the factor is applied later";
  EXPECT_EQ(model_.rc.halving_time, 99.0);
  EXPECT_FALSE(recordio::is_open(kRunControlUnit));
  EXPECT_FALSE(recordio::is_open(kFileListUnit));

  EXPECT_EQ(closed_file(102, "stationB.out"), "timesec elevation waterstage\n");
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  std::string names;
  for (int k = 1; k <= 12; ++k) {
    names += "snap" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".out          \n";
  }
  // The echo shows the indices after conversion, so station 1 appears as 1 1 although the file
  // says 5 7. Snapshot times lose their decimals here, 0.50 becoming "0.", while names are padded
  // to 20 characters.
  EXPECT_EQ(check,
            "SN    0.      1.      2.      3.      4.      5.      6.      7.      8.      9.\n"
            "     10.     11.\n"
            "     201     202     203     204     205     206     207     208     209     210\n"
            "     211     212\n"
            "     101     102\n"
            "ST     1       1        0.0000      105.0000   0.500\n"
            "       2       1        0.0000        0.0000   0.000\n" +
                names +
                "stationA.out        \nstationB.out        \n"
                "PU     3       2       25.0000      115.0000\n"
                "PS  1.00   2.000   0.100   0.400\n"
                "PQ  0.25\n"
                "HT 99.00\n");
}

// With no pumps the reader expects R15 directly after R11; tables R12 to R14 must be left out of
// the file. Zero counts still produce records: the two empty lines are the snapshot and station
// unit lists.
TEST_F(RunTablesTest, WithoutPumpsHalvingTimeFollowsTheStations) {
  set_counts(0, 0, 0);
  open_files("*** R10\n  snapshot times\nSN\n*** R11\n  stations\nST\n*** R15\n  halving\n"
             "HT  2.50\n",
             "");
  read_run_tables(model_);
  EXPECT_EQ(model_.rc.halving_time, 2.5);
  EXPECT_EQ(closed_file(kCheckUnit, "2dcheck.out"), "SN\n\n\nST\nHT  2.50\n");
}

TEST_F(RunTablesTest, StationOutsideEveryRowRunStopsWithCode3001) {
  set_counts(0, 2, 0);
  // Station 1 is valid; station 2 sits in column 1 of row 2, which no run covers.
  open_files("*** R10\n  snapshot times\nSN\n*** R11\n  stations\n"
             "ST     3       2        0.0000        0.0000   0.000\n"
             "       1       2        0.0000        0.0000   0.000\n"
             "*** R15\n  halving\nHT  2.50\n",
             "a.out\nb.out\n");
  try {
    read_run_tables(model_);
    FAIL() << "a station outside the row runs was accepted";
  } catch (const recordio::StopRun& stop) {
    EXPECT_EQ(stop.code(), 3001);
  }
  // The message, then station number, column and row.
  const std::string shown = console.text();
  const std::string text = " IA(),IB() station position error!";
  ASSERT_EQ(shown.substr(0, text.size()), text) << shown;
  // Parsing the numbers as a stream keeps the check independent of their column spacing.
  std::istringstream numbers(shown.substr(text.size()));
  int s = 0, I = 0, J = 0;
  numbers >> s >> I >> J;
  EXPECT_EQ(s, 2);
  EXPECT_EQ(I, 1);
  EXPECT_EQ(J, 2);
  EXPECT_EQ(recordio::record_number(kFileListUnit), 0) << "no name is read before the check";
}

// Pump 1 is valid by its indices; pump 2 is placed by its coordinates, 5 / 10 giving column 1 and
// 15 / 10 giving row 2, the uncovered cell. Stages and discharges are supplied for both pumps, so
// the position is the only reason to stop.
TEST_F(RunTablesTest, PumpOutsideEveryRowRunStopsWithCode3001) {
  set_counts(0, 0, 2);
  open_files("*** R10\n  snapshot times\nSN\n*** R11\n  stations\nST\n"
             "*** R12\n  pumps\nPU     3       1        0.0000        0.0000\n"
             "       0       0        5.0000      115.0000\n"
             "*** R13\n  stages\nPS  1.00   2.000   0.100   0.400\n  1.00   2.000   0.100   0.400\n"
             "*** R14\n  discharge\nPQ  0.25    0.50\n*** R15\n  halving\nHT 99.00\n",
             "");
  EXPECT_THROW(read_run_tables(model_), recordio::StopRun);
  EXPECT_NE(console.text().find("npum(,1),npum(,2) station position error!"), std::string::npos)
      << console.text();
  // Both pump records are echoed before the stop, with converted indices, so the check file shows
  // which cell was rejected.
  const std::string check = closed_file(kCheckUnit, "2dcheck.out");
  EXPECT_NE(check.find("PU     3       1        0.0000        0.0000\n"
                       "       1       2        5.0000      115.0000\n"),
            std::string::npos)
      << check;
}

}  // namespace
}  // namespace sheetflow
