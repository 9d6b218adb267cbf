/*
 * Checks how the opening records of a run are read: the run-control header, the file names in the
 * list, the grid header and the count header of a dike list. Tests write a small fixed-column
 * input, open it on its unit together with, for the header readers, the check unit that takes the
 * echo, and then call one reader. Results show up in three places: the RunControl fields or
 * returned value, the text echoed to 2dcheck.out or the console, and the FatalError message for
 * refused input. Inputs and echoes are laid out by column, so blanks inside the strings matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "scratch_dir_test.h"
#include "sheetflow/run/entry_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

using flood_test::write_file;
using recordio::Status;

// A run-control header: R3 takes the time unit, R6 the roughness, R8 the pump count.
std::string run_control_text(const std::string& time_unit, const std::string& xman,
                             const std::string& pumps) {
  // Fields sit side by side without separators, so each argument must fill its field exactly:
  // eight characters for time_unit and pumps, six for xman. A shorter string would shift the rest
  // of its record. In R9, "0.0003600.000" is two fields of eight columns, 0.000 and 3600.000.
  return "title one\ntitle two\ntitle three\n"
         "  labels\nR1     0       2       1       0\n"
         "  labels\nR2 0.500   0.500 600.000   0.001   0.500   5.000\n"
         "  labels\nR3     0" + time_unit + "       0       0\n"
         "  labels\nR4  1.00  1.0000  0.0000  0.0000  0.0100\n"
         "  labels\nR5     0       1       0       1       0       0       1       0\n"
         "  labels\nR6" + xman + "       2    0.00    1.00    0.50 9999.00\n"
         "  labels\nR7     0       0       0\n"
         "  labels\nR8     0" + pumps + "       1    1.00\n"
         "  labels\nR9  0.00   0.000   0.0003600.000   0.000\n";
}

// Shared set-up for the reader tests; those that need a run-control file go through
// open_run_control, the others write and open their own input.
class EntryTest : public flood_test::ScratchDirTest {
 protected:
  // The text must be on disk before the unit is opened, because kOld expects an existing file. The
  // check unit is opened too, since the header reader echoes its records there.
  void open_run_control(const std::string& text) {
    write_file("run.ctl", text);
    recordio::open(kRunControlUnit, "run.ctl", Status::kOld);
    recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
  }
};

TEST_F(EntryTest, RunControlHeaderIsEchoedWithItsEchoLayouts) {
  // A roughness of 0.0000 asks for the default, which the expectations below show as 0.1.
  open_run_control(run_control_text("       1", "0.0000", "       0"));
  RunControl rc;
  read_run_control_header(rc);
  // Titles are padded to 80 columns, label lines are left out, and a blank line precedes each
  // echoed record. The echo has its own layouts: R1 drops its fourth value, R2 shows its first
  // value as 0.5, and in R9 "0.000.000000" is 0.00 followed by 0.000000.
  EXPECT_EQ(closed_file(kCheckUnit, "2dcheck.out"),
            "title one" + std::string(71, ' ') + "\ntitle two" + std::string(71, ' ') +
                "\ntitle three" + std::string(69, ' ') +
                "\n\nR1     0       2       1\n"
                "\nR2   0.5   0.500 600.000   0.001   0.500   5.000\n"
                "\nR3     0       1       0       0\n"
                "\nR4  1.00  1.0000  0.0000  0.0000  0.0100\n"
                "\nR5     0       1       0       1       0       0       1       0\n"
                "\nR60.1000       2    0.00    1.00    0.50 9999.00\n"
                "\nR7     0       0       0\n"
                "\nR8     0       0       1    1.00\n"
                "\nR9  0.00    0.000.000000  3600.0     0.0\n");
  EXPECT_EQ(rc.time_step, 0.5);
  // This is the single-precision 0.1 widened to double; the double literal 0.1 would not compare
  // equal.
  EXPECT_EQ(rc.default_xman, 0.10000000149011612);
  EXPECT_EQ(rc.seconds_per_time_unit, 3600.0);
  EXPECT_EQ(rc.series_intervals, 2);
  EXPECT_EQ(rc.infiltration_time_scale, 3600.0);
  // No pump: the loop count is 0, the array length 1.
  EXPECT_EQ(rc.pump_flag, 0);
  EXPECT_EQ(rc.pump_count, 1);
}

TEST_F(EntryTest, TimeUnitCodesGiveTheirSeconds) {
  // The codes 0 to 3 stand for day, hour, minute and second, each written right-aligned in its
  // eight columns.
  const struct {
    const char* code;
    double seconds;
  } cases[] = {{"       0", 86400.0}, {"       1", 3600.0}, {"       2", 60.0}, {"       3", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    open_run_control(run_control_text(c.code, "0.0300", "       3"));
    RunControl rc;
    read_run_control_header(rc);
    EXPECT_EQ(rc.seconds_per_time_unit, c.seconds);
    // A roughness given in the file is kept in double precision, unlike the single-precision
    // default used for zero.
    EXPECT_EQ(rc.default_xman, 0.03);
    // With pumps present the loop count and the array length agree; they differ only in the zero
    // case tested above.
    EXPECT_EQ(rc.pump_flag, 3);
    EXPECT_EQ(rc.pump_count, 3);
    // The next pass rewrites run.ctl and opens the same two units again, so both are released
    // here.
    recordio::close(kRunControlUnit);
    recordio::close(kCheckUnit);
  }
}

TEST_F(EntryTest, TimeUnitCodeOutsideTheTableIsRefused) {
  // These are the nearest codes on either side of the valid range 0 to 3.
  for (const char* code : {"       4", "      -1"}) {
    SCOPED_TRACE(code);
    open_run_control(run_control_text(code, "0.0300", "       0"));
    RunControl rc;
    try {
      read_run_control_header(rc);
      FAIL() << "time_unit_code " << code << " was accepted";
    } catch (const recordio::FatalError& error) {
      const std::string message = error.what();
      // Only the file and field names are required, which leaves the rest of the wording free to
      // change.
      EXPECT_NE(message.find("run.ctl"), std::string::npos) << message;
      EXPECT_NE(message.find("time_unit_code"), std::string::npos) << message;
    }
    recordio::close(kRunControlUnit);
    recordio::close(kCheckUnit);
  }
}

TEST_F(EntryTest, FileNamesAreShownAsTheTwentyColumnsHoldThem) {
  write_file("files.lst", "control.dat\ngrid.dat\n");
  recordio::open(kFileListUnit, "files.lst", Status::kOld);
  // The leading blank of this prompt belongs to the text and must reach the console, as the
  // expected output shows.
  static const recordio::Layout kPrompt("(' PLEASE INPUT DATA FILE NAME: ', A20)");
  static const recordio::Layout kGridPrompt("('INPUT THE grid file name :', A20)");
  // Each call takes the next record of the list, so the order of the two calls decides which name
  // comes back. "control.dat" has 11 characters and gains 9 blanks.
  EXPECT_EQ(take_file_name(kPrompt), "control.dat         ");
  EXPECT_EQ(take_file_name(kGridPrompt), "grid.dat            ");
  EXPECT_EQ(console.text(),
            " PLEASE INPUT DATA FILE NAME: control.dat         \n"
            "INPUT THE grid file name :grid.dat            \n");
}

// Labels and values alternate after the three titles, which makes the NB line record 7, the number
// quoted in the refusal messages below.
const char* const kGridHeader =
    "file name:tiny.2-d\ntime(year):2000\nlocal:hand-made case\n"
    "   ncols   nrows\nNA     6       5\n"
    "cellsize,NODATA_value\nNB  40.0   -9999\n"
    "      NV      NU     NV1     NV2     NU1     NU2\n"
    "AD     6       5       2      12       3      11\n"
    "    NDX1    NDY1\nJR     5       6\n";

TEST_F(EntryTest, GridHeaderCellSizeRecordDependsOnTheVariant) {
  write_file("grid.dat", kGridHeader);
  recordio::open(kGridUnit, "grid.dat", Status::kOld);
  recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
  RunControl rc;
  // Variant 0 reads one side for a square cell and then an integer no-data value, so 40.0 sets
  // cellsize, cell_dx and cell_dy alike.
  rc.grid_variant = 0;
  read_grid_header(rc);
  EXPECT_EQ(rc.ncols, 6);
  EXPECT_EQ(rc.nrows, 5);
  EXPECT_EQ(rc.NV, 6);
  EXPECT_EQ(rc.NU2, 11);
  EXPECT_EQ(rc.NDX1, 5);
  EXPECT_EQ(rc.NDY1, 6);
  EXPECT_EQ(rc.cellsize, 40.0);
  EXPECT_EQ(rc.cell_dx, 40.0);
  EXPECT_EQ(rc.NODATA_value, -9999);
  EXPECT_EQ(rc.cell_dy, 40.0);
  const std::string echo = closed_file(kCheckUnit, "2dcheck.out");
  // The side is echoed with two decimals, 40.0 becoming 40.00.
  EXPECT_NE(echo.find("\nNB 40.00   -9999\n"), std::string::npos) << echo;
  EXPECT_NE(echo.find("\nAD     6       5       2      12       3      11\n\nJR     5       6\n"),
            std::string::npos)
      << echo;
  recordio::close(kGridUnit);
}

// A cell side of 0 or below makes every area and flow width zero or negative and the run
// ends in NaN depths: it is refused where it is read, naming file, record and value.
TEST_F(EntryTest, GridCellSidesOfZeroOrBelowAreRefused) {
  struct Case {
    const char* name;
    int variant;
    const char* record;
    const char* message;
  };
  // A blank field reads as zero and so gives the same message as an explicit 0.00. Variant 1 takes
  // two sides from the record, and its cases keep the first side valid so that cell_dy is what
  // gets refused.
  const Case cases[] = {
      {"cell size 0", 0, "NB  0.00   -9999",
       "grid file grid.dat (unit 43) record 7: cell_dx must be above 0, got \"0\""},
      {"cell size left blank", 0, "NB         -9999",
       "grid file grid.dat (unit 43) record 7: cell_dx must be above 0, got \"0\""},
      {"negative cell size", 0, "NB -20.0   -9999",
       "grid file grid.dat (unit 43) record 7: cell_dx must be above 0, got \"-20\""},
      // The square-cell record read as two sides: the no-data field read as F8.2 gives
      // -99.99 for cell_dy.
      {"square-cell record read as two sides", 1, "NB  40.0   -9999",
       "grid file grid.dat (unit 43) record 7: cell_dy must be above 0, got \"-99.99\""},
      {"second side 0", 1, "NB  40.0    0.00",
       "grid file grid.dat (unit 43) record 7: cell_dy must be above 0, got \"0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string header = kGridHeader;
    // Every replacement record has the same 16 characters as the one it replaces, and the header
    // is copied afresh for each case.
    header.replace(header.find("NB  40.0   -9999"), 16, c.record);
    write_file("grid.dat", header);
    recordio::open(kGridUnit, "grid.dat", Status::kOld);
    recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
    RunControl rc;
    rc.grid_variant = c.variant;
    try {
      read_grid_header(rc);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the units are still closed and the
      // remaining cases still run.
      ADD_FAILURE() << "the cell size was accepted";
    } catch (const recordio::FatalError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    recordio::close_all();
  }
}

TEST_F(EntryTest, GridWiderThanARowRecordIsRefused) {
  std::string header = kGridHeader;
  // Both strings are eight characters long, which keeps the row count in its columns.
  header.replace(header.find("NA     6"), 8, "NA  2501");
  write_file("grid.dat", header);
  recordio::open(kGridUnit, "grid.dat", Status::kOld);
  recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
  RunControl rc;
  try {
    read_grid_header(rc);
    FAIL() << "a grid of 2501 columns was accepted";
  } catch (const recordio::FatalError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("grid.dat"), std::string::npos) << message;
    EXPECT_NE(message.find("2501"), std::string::npos) << message;
    // The message must also tell the user how to run a grid this wide.
    EXPECT_NE(message.find("--large (or SHEETFLOW_LARGE=1)"), std::string::npos) << message;
  }
}

// A large model's grid file holds each row in one record however wide the grid.
TEST_F(EntryTest, LargeModelTakesAGridWiderThanTheFixedRowRecord) {
  std::string header = kGridHeader;
  header.replace(header.find("NA     6"), 8, "NA  9000");
  write_file("grid.dat", header);
  recordio::open(kGridUnit, "grid.dat", Status::kOld);
  recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
  RunControl rc;
  // The same kind of width that is refused by default is accepted with the large flag. NDY1 comes
  // from the last header record, so checking it shows that reading carried on to the end.
  read_grid_header(rc, /*large=*/true);
  EXPECT_EQ(rc.ncols, 9000);
  EXPECT_EQ(rc.nrows, 5);
  EXPECT_EQ(rc.NDY1, 6);
}

TEST_F(EntryTest, CountHeaderReadsTitlesAndCount) {
  write_file("dikes.dat", "a\nb\nc\n  count\nCN     3\nrest\n");
  recordio::open(kDikeListUnit, "dikes.dat", Status::kOld);
  recordio::open(kCheckUnit, "2dcheck.out", Status::kUnknown);
  // The count is taken from the fifth record, after three titles and a label. The echo below holds
  // neither the label nor the "rest" line that follows the count.
  EXPECT_EQ(read_count_header(kDikeListUnit), 3);
  EXPECT_EQ(closed_file(kCheckUnit, "2dcheck.out"),
            "a" + std::string(79, ' ') + "\nb" + std::string(79, ' ') + "\nc" +
                std::string(79, ' ') + "\n\nCN     3\n");
}

}  // namespace
}  // namespace sheetflow
