/*
 * Checks the warnings given before a run about input that is valid but doubtful: the time span in
 * warn_about_run_span and the grid edges in warn_about_model_inputs. warnings_of() runs one check
 * between two clearings of recordio's shared list and returns the text, so no case sees another's
 * warnings. The span cases start from plain_run(), which must itself give no warning, and change
 * only what makes the span doubtful. The edge cases alter the run lists of a hand-made grid
 * instead.
 */
#include "sheetflow/run/run_warnings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hand_made_model.h"
#include "recordio/warnings.h"

namespace sheetflow {
namespace {

using testing::make_model;
using testing::ModelCounts;

// The warnings issued by `check` on `model`, one per line.
std::string warnings_of(const Model& model, void (*check)(const Model&)) {
  recordio::clear_warnings();
  check(model);
  std::string text;
  // The line end after each warning is what lets the span test count them.
  for (const std::string& line : recordio::warnings_issued()) text += line + "\n";
  recordio::clear_warnings();
  return text;
}

// A run of hours 0 to 1 with 10 s steps: steps 0 to 360, nothing doubtful.
Model plain_run(const ModelCounts& counts) {
  Model model = make_model(counts);
  model.rc.start_time = 0.0;
  model.rc.end_time = 1.0;
  model.rc.first_step = 0;
  model.rc.last_step = 360;
  // The series covers time units 0 to 1, just as long as the run; a longer run with rain on would
  // draw a warning.
  model.rc.series_intervals = 1;
  model.rc.rain_mode = 1;
  return model;
}

TEST(RunSpanWarnings, EachDoubtfulSpanIsToldOnceAndAPlainRunIsQuiet) {
  struct Case {
    const char* name;
    ModelCounts counts;
    // Applied to the plain run after it is built with `counts`, which must already make room for
    // the dike, snapshot or pump that the change sets.
    std::function<void(Model&)> change;
    const char* expected;  // a part of the one warning, or "" for none
  };
  const Case cases[] = {
      {"plain run", {}, [](Model&) {}, ""},
      {"end cut to the dike series",
       {.dikes = 1},
       [](Model& m) {
         // The window ends at 0.5 hours = 1800 s, which is the end of step 180. end_time stays at
         // 1, so the warning can quote both.
         m.rc.dike_window_start = 0.0;
         m.rc.dike_window_end = 0.5;
         m.rc.last_step = 180;
       },
       "the run ends at 0.5 time units, the end of the dike break series, not at the end_time "
       "of \"1\""},
      {"dike series longer than the run",
       {.dikes = 1},
       [](Model& m) { m.rc.dike_window_end = 2.0; },
       ""},
      {"halved time step shortens the run",
       {},
       [](Model& m) { m.rc.halving_time = 0.5; },
       "so the run ends at 2700 s instead of 3600 s"},
      {"no steps",
       {},
       [](Model& m) {
         m.rc.first_step = 10;
         m.rc.last_step = 5;
       },
       "the run has no time step: the first step 10 comes after the last step 5"},
      {"snapshot between two steps",
       {.snapshots = 1},
       [](Model& m) { m.a.snapshot_time(1) = 0.50001; },
       "snapshot 1 at time \"0.50001\" (record R10) is never written"},
      {"snapshot after the end",
       {.snapshots = 1},
       [](Model& m) { m.a.snapshot_time(1) = 2.0; },
       "snapshot 1 at time \"2\""},
      {"snapshot on a step", {.snapshots = 1}, [](Model& m) { m.a.snapshot_time(1) = 0.5; }, ""},
      {"rain series shorter than the run",
       {},
       [](Model& m) {
         // The end time and last step move together: 1080 x 10 s = 10800 s = 3 hours, against a
         // series that stops at 1.
         m.rc.end_time = 3.0;
         m.rc.last_step = 1080;
       },
       "hold values for time units 0 to 1 (series_intervals, record R6) but the run goes on to "
       "time unit 3"},
      {"short series without rain",
       {},
       [](Model& m) {
         m.rc.rain_mode = 0;
         m.rc.last_step = 1080;
       },
       ""},
      {"report interval longer than a run that starts after time 0",
       {},
       [](Model& m) {
         // Step 0 would end at time 0, a multiple of any interval, and keep the check quiet.
         // Starting at step 1 makes the first end 10 s, or 0.00278 hours, and no end up to 3600 s
         // reaches 99999.999 s.
         m.rc.first_step = 1;
         m.rc.report_interval = 99999.999;
       },
       "no step of the run (0.002777777778 to 1 time units) ends on a whole multiple of the "
       "report_interval of \"99999.999\" s (record R2): FOR100.DAT and the station files get "
       "no record"},
      {"report interval that only some step ends are multiples of", {}, [](Model& m) {
         m.rc.first_step = 1;
         // Step 3 ends at 30 s = 4 x 7.5 s; one such step is enough to keep the check quiet.
         m.rc.report_interval = 7.5;
       }, ""},
      {"report interval longer than the run, first step at time 0",
       {},
       [](Model& m) { m.rc.report_interval = 99999.999; },
       ""},
      {"pump that starts after the end",
       {.pumps = 1},
       [](Model& m) { m.a.pump_start_time(1) = 4.0; },
       "pump 1 has a start time of \"4\" time units (record R13), after the run's end at 3600 s"},
      {"pump that starts in the run",
       {.pumps = 1},
       [](Model& m) { m.a.pump_start_time(1) = 0.5; },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = plain_run(c.counts);
    c.change(model);
    const std::string warnings = warnings_of(model, warn_about_run_span);
    // An empty text is found in any string, so the quiet cases need a comparison of their own.
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(warnings, "");
      continue;
    }
    EXPECT_NE(warnings.find(c.expected), std::string::npos) << warnings;
    // The first line end being the last character means there is exactly one warning.
    EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << "one warning expected: " << warnings;
  }
}

TEST(ModelInputWarnings, ValidCellsOnTheNorthOrEastEdgeAreCountedAndANoDataMarginIsQuiet) {
  // On 3 x 2 cells the last column holds 2 and the last row 3; the corner (3, 2) belongs to both
  // and is counted once, which leaves 4.
  Model full = make_model({.ncols = 3, .nrows = 2});
  EXPECT_EQ(warnings_of(full, warn_about_model_inputs),
            "4 valid cell(s) lie in the last column (I = 3) or last row (J = 2) of the grid, the "
            "first at I = 3, J = 1: the sweeps of one direction leave them out, so their depths "
            "are not meaningful; give the grid a no-data margin on the north and east edges\n");

  // Columns 1 and 2, row 1 only: the last column and row are no-data.
  Model margin = make_model({.ncols = 3, .nrows = 2});
  // Both lists have to shrink together: two column runs that stop at row 1, and one row run that
  // stops at column 2. An edge cell left in either list would still be reported.
  margin.rc.NDY1 = 2;
  for (int k = 1; k <= 2; ++k) margin.a.NDYY(k, 2) = 1;
  margin.rc.NDX1 = 1;
  margin.a.NDXX(1, 2) = 2;
  EXPECT_EQ(warnings_of(margin, warn_about_model_inputs), "");

  // A cell of the last row found only in a row run, as gridprep's lists leave it out of the
  // column runs.
  margin.rc.NDX1 = 2;
  // Adds a second row run in row 2 that starts and ends at column 2, while the column runs still
  // stop at row 1. The cell is found only if the check reads both lists.
  margin.a.NDX(2) = 2;
  margin.a.NDXX(2, 1) = 2;
  margin.a.NDXX(2, 2) = 2;
  EXPECT_NE(warnings_of(margin, warn_about_model_inputs)
                .find("1 valid cell(s) lie in the last column (I = 3) or last row (J = 2) of the "
                      "grid, the first at I = 2, J = 2"),
            std::string::npos);
}

}  // namespace
}  // namespace sheetflow
