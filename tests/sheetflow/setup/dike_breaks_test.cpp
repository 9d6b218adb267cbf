/*
 * Checks how dike-break series are converted, summarised into a time window and read from files.
 * DikeBreaks loads the series arrays directly and calls single steps; ReadDikeBreaks writes a list
 * file and a break file and drives the whole reader, so the same arithmetic is followed from text
 * to arrays. Breaks count from 1, points within a series from 0. After a FatalError the tests
 * close both units themselves, because their loops open them again.
 */
#include "sheetflow/setup/dike_breaks.h"

#include <gtest/gtest.h>

#include "setup_inputs_fixture.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {
namespace {

using flood_test::write_file;
using testing::Counts;
using testing::SetupInputsTest;

class DikeBreaks : public SetupInputsTest {
 protected:
  Model model = make_grid_model(5, 4, 20.0, 20.0, 0.0, 0.0, 0.0, Counts{1, 2, 1, 4});

  // The loop is bounded by times alone, so values needs at least as many entries.
  void set_series(int k, std::vector<double> times, std::vector<double> values) {
    model.a.dike_series_length(k) = static_cast<int>(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      model.a.dike_series_time(static_cast<int>(i), k) = times[i];
      model.a.dike_series_value(static_cast<int>(i), k) = values[i];
    }
  }
};

// Each discharge is divided by the width, 30 / 10 = 3.0, and with the cover switch on also by the
// root of the open fraction: cover 0.75 gives 3.0 / 0.5 = 6.0. With the switch off the same cover
// changes nothing. Rain modes 1 and 2 zero the values but still convert the times.
TEST_F(DikeBreaks, ValuesBecomeDischargePerWidthThroughTheOpenFraction) {
  struct Case {
    const char* name;
    int cover_switch;
    double cover;
    int rain_mode;
    double value;
  } cases[] = {
      {"no cover: width only", 0, 0.75, 0, 3.0},
      {"cover 0.75: open fraction 0.25, root 0.5", 1, 0.75, 3, 6.0},
      {"rain mode 4 takes dike inflow", 1, 0.0, 4, 3.0},
      {"rain mode 1 takes none", 0, 0.0, 1, 0.0},
      {"rain mode 2 takes none", 0, 0.0, 2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.rc.cover_fraction_switch = c.cover_switch;
    model.rc.rain_mode = c.rain_mode;
    model.rc.seconds_per_time_unit = 3600.0;
    model.a.cover(2, 3) = c.cover;
    model.a.dike_table(1, 1) = 2;
    model.a.dike_table(1, 2) = 3;
    model.a.dike_width(1) = 10.0;
    // The conversion overwrites the series in place, so each pass reloads it; otherwise the second
    // case would start from 3.0 instead of 30.0.
    set_series(1, {0.0, 1.0, 2.0}, {30.0, 30.0, 30.0});
    convert_break_series(model, 1);
    EXPECT_EQ(model.a.dike_series_time(0, 1), 0.0);
    EXPECT_EQ(model.a.dike_series_time(1, 1), 3600.0);
    EXPECT_EQ(model.a.dike_series_time(2, 1), 7200.0);
    EXPECT_EQ(model.a.dike_series_value(2, 1), c.value);
  }
}

// Cover 1.0 leaves an open fraction of 0, which cannot serve as a divisor. The step must report
// this on the console and return without throwing; only the 14-character prefix is compared.
TEST_F(DikeBreaks, ClosedCellIsReportedAndTheRunGoesOn) {
  model.rc.cover_fraction_switch = 1;
  model.rc.seconds_per_time_unit = 1.0;
  model.a.cover(1, 1) = 1.0;
  model.a.dike_table(1, 1) = 1;
  model.a.dike_table(1, 2) = 1;
  model.a.dike_width(1) = 10.0;
  set_series(1, {0.0}, {1.0});
  convert_break_series(model, 1);
  EXPECT_EQ(console.text().substr(0, 14), " aas problem: ");
}

// Series 2 starts first and series 1 ends last, so neither gives the window alone. Their lengths
// differ, so the end must come from each series' own last point.
TEST_F(DikeBreaks, WindowSpansTheEarliestStartAndTheLatestEnd) {
  model.rc.dike_flag = 2;
  set_series(1, {3600.0, 7200.0}, {0.0, 0.0});
  set_series(2, {1800.0, 3600.0, 5400.0}, {0.0, 0.0, 0.0});
  set_dike_window(model);
  EXPECT_EQ(model.rc.dike_window_start, 1800.0);
  EXPECT_EQ(model.rc.dike_window_end, 7200.0);
}

TEST_F(DikeBreaks, WithoutBreaksTheWindowIsTheSeriesInHours) {
  model.rc.dike_flag = 0;
  set_dike_window(model);
  EXPECT_EQ(model.rc.dike_window_start, 0.0);
  EXPECT_EQ(model.rc.dike_window_end, 4 * 3600.0);
}

class ReadDikeBreaks : public DikeBreaks {
 protected:
  // The list must already be open on unit 24; the reader itself opens the break file named there,
  // on unit 751. Rain mode 0 keeps the discharges.
  void run(const std::string& break_file) {
    write_file("dikes.lst", "brk1.dat\n");
    write_file("brk1.dat", break_file);
    recordio::open(24, "dikes.lst", recordio::Status::kOld);
    model.rc.dike_flag = 1;
    model.rc.rain_mode = 0;
    model.rc.seconds_per_time_unit = 60.0;
    read_dike_breaks(model);
  }
};

TEST_F(ReadDikeBreaks, RecordsAreEchoedWithTheirLayoutsAndConverted) {
  run("DL     3\n"
      "DT     2       3       2       1       4       0       0\n"
      "DW  10.0\n"
      "DS  0.00   0.050   0.100\n"
      "DQ   0.0     3.0     0.0\n");
  EXPECT_EQ(check_file(),
            "brk1.dat            \n"
            "DL     3\n"
            "DT     2       3       2       1       4       0       0\n"
            "DW   10.\n"
            "DS  0.00   0.050   0.100\n"
            "DQ  0.00    3.00    0.00\n");
  EXPECT_EQ(model.a.dike_table(1, 3), 2);
  EXPECT_EQ(model.a.dike_table(1, 5), 4);
  EXPECT_EQ(model.a.dike_series_time(2, 1), 0.1 * 60.0);
  // 3.0 over the width of 10 gives 0.3: the reader converts what it stores, then sets the window,
  // which ends at the last converted time, 6 s.
  EXPECT_EQ(model.a.dike_series_value(1, 1), 0.3);
  EXPECT_EQ(model.rc.dike_window_end, 0.1 * 60.0);
  EXPECT_FALSE(recordio::is_open(24));
  EXPECT_FALSE(recordio::is_open(751));
}

// The text ends after the DT line, so the count must be refused before the width and the series
// are needed.
TEST_F(ReadDikeBreaks, PointCountOutsideTheSeriesStorageIsRefused) {
  for (const char* count : {"DL     0\n", "DL     6\n", "DL    -1\n"}) {
    SCOPED_TRACE(count);
    try {
      run(std::string(count) + "DT     2       3       1       1       0       0       0\n");
      ADD_FAILURE() << "no error";
    } catch (const recordio::FatalError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("brk1.dat"), std::string::npos) << what;
      EXPECT_NE(what.find("outside 1 .. 5"), std::string::npos) << what;
    }
    recordio::close(24);
    recordio::close(751);
  }
}

// Each case moves one index a single step off the 5 by 4 grid: column 0 or 6, row 0 or 5.
TEST_F(ReadDikeBreaks, BreakCellOutsideTheGridIsRefused) {
  for (const char* cell : {"DT     0       3", "DT     6       3", "DT     2       0",
                           "DT     2       5"}) {
    SCOPED_TRACE(cell);
    try {
      run(std::string("DL     1\n") + cell + "       1       1       0       0       0\n");
      ADD_FAILURE() << "no error";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("outside the grid"), std::string::npos) << e.what();
    }
    recordio::close(24);
    recordio::close(751);
  }
}

TEST_F(ReadDikeBreaks, TimesThatGoBackAreRefusedAndEqualTimesKept) {
  // A line repeated or two lines swapped read as times that go back; the run would then
  // write no record at all.
  const std::string head = "DL     3\nDT     2       3       1       1       0       0       0\n";
  // Records are taken by position, not by label. With DT repeated, record 3 is read as the width
  // and record 4, "DW  10.0", as the times: 10, then a blank field that counts as 0. With DQ
  // before DS, record 4 yields times 0, 3, 0, so the third goes back.
  struct Case {
    const char* name;
    std::string rest;
    const char* message;  // "" when accepted
  } const cases[] = {
      {"descriptor line repeated",
       "DT     2       3       1       1       0       0       0\nDW  10.0\n"
       "DS  0.00   0.050   0.100\nDQ   0.0     3.0     0.0\n",
       "brk1.dat (unit 751) record 4: break time 2 \"0\" comes before time 1 \"10\""},
      {"times and values swapped",
       "DW  10.0\nDQ   0.0     3.0     0.0\nDS  0.00   0.050   0.100\n",
       "brk1.dat (unit 751) record 4: break time 3 \"0\" comes before time 2 \"3\""},
      {"a step: two equal times", "DW  10.0\nDS  0.00   0.050   0.050\nDQ   0.0     3.0     0.0\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    try {
      run(head + c.rest);
    } catch (const recordio::FatalError& e) {
      message = e.what();
    }
    recordio::close(24);
    recordio::close(751);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace sheetflow
