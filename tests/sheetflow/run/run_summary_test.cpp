/*
 * Checks the escaping done by json_string, the figures summarize_run derives from a Model, and the
 * JSON text of a run that failed before its model was read. finished_model() builds a small
 * finished run by hand; the tests adjust a few fields, call summarize_run and compare the
 * RunSummary it returns. The expected figures rest on the values make_model sets: 10 m cells, 10 s
 * steps and a minimum_depth of 0.001 m. Warnings reach the summary through recordio's shared list,
 * so tests that compare them clear that list first.
 */
#include "sheetflow/run/run_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/command_line.h"
#include "hand_made_model.h"
#include "recordio/warnings.h"
#include "sheetflow/run/json_text.h"

namespace sheetflow {
namespace {

using testing::make_model;

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsOnlyValidUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "FOR100.DAT", "\"FOR100.DAT\""},
      {"quote and backslash", "a \"b\" c\\d", "\"a \\\"b\\\" c\\\\d\""},
      {"line ends and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
      {"other control byte", std::string("a\x01z"), "\"a\\u0001z\""},
      {"UTF-8 kept", "\xe8\xbc\xb8\xe5\x87\xba m\xc2\xb3",
       "\"\xe8\xbc\xb8\xe5\x87\xba m\xc2\xb3\""},
      {"Big5 bytes replaced", "\xbf\xe9\xa5X", "\"\\ufffd\\ufffd\\ufffdX\""},
      {"cut UTF-8 sequence", "ab\xe8\xbc", "\"ab\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

// A 3 x 2 grid, hours, 10 s steps 0 .. 360, one wet cell, a deeper peak kept from a snapshot
// and one cell gone below zero.
Model finished_model() {
  Model model = make_model({.ncols = 3, .nrows = 2, .output_stations = 1});
  RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  // The end time and the last step have to agree: 360 steps of 10 s end at 3600 s, which is 1
  // hour. Step 0 is taken as well, hence the 361 steps_taken below.
  rc.end_time = 1.0;
  rc.first_step = 0;
  rc.last_step = 360;
  rc.output_mode = 0;
  for (int J = 1; J <= 2; ++J) {
    for (int I = 1; I <= 3; ++I) {
      a.x(I, J) = 1000.0 + 10.0 * I - 5.0;
      a.y(I, J) = 2000.0 + 10.0 * J - 5.0;
    }
  }
  a.depth_after_sweep(2, 1) = 0.501;
  // The peak depths as a run that took snapshots keeps them.
  a.peak_depth.resize(0, rc.ncols + 2, 0, rc.nrows + 2, 0.0);
  // Deeper than the 0.501 left in cell (2, 1) at the end, and in another cell, so a summary that
  // looked only at the end depths would get both the value and the place wrong.
  a.peak_depth(3, 2) = 0.801;
  a.depth_after_sweep(1, 2) = -0.049;
  // Names are padded with blanks to 20 characters; the summary has to list this one as
  // "gauge.out".
  a.station_name(1) = "gauge.out           ";
  model.driver.inflow_volume = 1000.0;
  model.driver.pumped_volume = 100.0;
  model.driver.steps_taken = 361;
  model.driver.step_loop_seconds = 2.0;
  return model;
}

TEST(RunSummary, FinishedRunFiguresComeFromTheModel) {
  recordio::clear_warnings();
  recordio::warn("a warning kept for the summary");
  const RunSummary s = summarize_run(finished_model(), RunStage::kFinished, 2.5);
  // The summary is checked after this call, so it must hold its own copy of the warning. Clearing
  // here also keeps the warning out of later tests.
  recordio::clear_warnings();

  EXPECT_EQ(s.status, "finished");
  EXPECT_EQ(s.end_reason, "end_time");
  EXPECT_EQ(s.steps, 361);
  EXPECT_DOUBLE_EQ(s.simulated_start_s, -10.0);  // step 0 starts one step before time 0
  EXPECT_DOUBLE_EQ(s.simulated_end_s, 3600.0);
  EXPECT_DOUBLE_EQ(s.requested_end_s, 3600.0);
  EXPECT_DOUBLE_EQ(s.wall_time_s, 2.5);
  EXPECT_EQ(s.cells, 6);
  // The rate uses the 2 s of step_loop_seconds, not the 2.5 s wall time: 6 x 361 / 2 = 1083.
  EXPECT_DOUBLE_EQ(s.cell_steps_per_second, 6.0 * 361.0 / 2.0);
  // One wet cell 0.5 m above minimum_depth on 10 m x 10 m, no cover.
  EXPECT_DOUBLE_EQ(s.stored_m3, 50.0);
  EXPECT_DOUBLE_EQ(s.inflow_m3, 1000.0);
  EXPECT_DOUBLE_EQ(s.outflow_m3, 100.0);
  // The pumped volume is the outflow, and whatever inflow is neither stored nor pumped counts as
  // error: 850 of 1000 m3, or 85 percent.
  EXPECT_DOUBLE_EQ(s.balance_error_percent, 100.0 * (1000.0 - 50.0 - 100.0) / 1000.0);
  // Depths are reported above minimum_depth: 0.801 - 0.001 here, and -0.049 - 0.001 = -0.05 for
  // the most negative one.
  EXPECT_DOUBLE_EQ(s.peak_depth.value_m, 0.8);
  EXPECT_EQ(s.peak_depth.I, 3);
  EXPECT_EQ(s.peak_depth.J, 2);
  // The centre of cell (3, 2): 1000 + 10 x 3 - 5 and 2000 + 10 x 2 - 5.
  EXPECT_DOUBLE_EQ(s.peak_depth.x, 1025.0);
  EXPECT_DOUBLE_EQ(s.peak_depth.y, 2015.0);
  ASSERT_TRUE(s.most_negative_depth.has_value());
  EXPECT_DOUBLE_EQ(s.most_negative_depth->value_m, -0.05);
  EXPECT_EQ(s.most_negative_depth->I, 1);
  EXPECT_EQ(s.most_negative_depth->J, 2);
  ASSERT_FALSE(s.files_written.empty());
  EXPECT_EQ(s.files_written.front(), "2dcheck.out");
  EXPECT_EQ(s.files_written.back(), "gauge.out");
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0], "a warning kept for the summary");
}

// A run without snapshots keeps no peak depths: the peak is the deepest water at the end.
TEST(RunSummary, WithoutSnapshotsThePeakIsTheEndDepth) {
  Model model = make_model({.ncols = 3, .nrows = 2});
  // Guards the premise: if make_model ever sized peak_depth, the test would no longer cover the
  // fallback to the end depths.
  ASSERT_EQ(model.a.peak_depth.size(), 0u);
  model.a.depth_after_sweep(2, 1) = 0.501;
  model.a.depth_after_sweep(3, 2) = 0.301;
  const RunSummary s = summarize_run(model, RunStage::kFinished, 1.0);
  EXPECT_DOUBLE_EQ(s.peak_depth.value_m, 0.5);
  EXPECT_EQ(s.peak_depth.I, 2);
  EXPECT_EQ(s.peak_depth.J, 1);
}

TEST(RunSummary, ShallowNegativeDepthIsNotReportedAndSnapshotFilesAreListedWhenReached) {
  Model model = finished_model();
  model.a.depth_after_sweep(1, 2) = -0.009;  // -0.01 m above minimum_depth: within the limit
  model.rc.snapshot_count = 2;
  model.a.snapshot_time.resize(1, 2, 0.0);
  model.a.snapshot_name.resize(1, 2, std::string(20, ' '));
  model.a.snapshot_time(1) = 0.5;      // step 180 ends there
  // 0.50001 hours is 1800.036 s, between the ends of steps 180 and 181, so this snapshot is never
  // reached and its file must not be listed.
  model.a.snapshot_time(2) = 0.50001;  // no step does
  model.a.snapshot_name(1) = "snap1.out           ";
  model.a.snapshot_name(2) = "snap2.out           ";
  model.rc.output_mode = 1;
  const RunSummary s = summarize_run(model, RunStage::kFinished, 1.0);
  EXPECT_FALSE(s.most_negative_depth.has_value());
  // With output_mode 1 the list closes with ten more names, which follow the station file that
  // came last in the finished run above.
  const std::vector<std::string> tail(s.files_written.end() - 10, s.files_written.end());
  EXPECT_EQ(tail.front(), "df0p1.out");
  EXPECT_EQ(tail.back(), "v00p1.out");
  for (const std::string& name : s.files_written) EXPECT_EQ(name.find("snap2"), std::string::npos);
}

TEST(RunSummary, RunThatFailedBeforeTheModelWasReadHasTheSchemaAndNoFigures) {
  recordio::clear_warnings();
  const Model model;
  RunSummary s = summarize_run(model, RunStage::kStarted, 0.25);
  // summarize_run does not know how the program ends; the exit status and the error text are
  // filled in by its caller afterwards.
  s.exit_status = 2;
  s.error = "sheetflow: error: cannot open \"2-d.dat\" on unit 9: no such file";
  // Compares the whole text, so key order, indentation and the final line end are fixed too.
  // Figures that were never computed appear as 0, absent values as null and empty lists as []. The
  // version is taken from suite_version(), so a new version does not break the test.
  EXPECT_EQ(run_summary_json(s),
            "{\n"
            "  \"program\": \"sheetflow\",\n"
            "  \"version\": \"" +
                std::string(flood_cli::suite_version()) +
                "\",\n"
                "  \"status\": \"failed\",\n"
                "  \"exit_status\": 2,\n"
                "  \"error\": \"sheetflow: error: cannot open \\\"2-d.dat\\\" on unit 9: no such "
                "file\",\n"
                "  \"failed_file\": null,\n"
                "  \"threads\": 1,\n"
                "  \"simulated_start_s\": 0,\n"
                "  \"simulated_end_s\": 0,\n"
                "  \"requested_end_s\": 0,\n"
                "  \"end_reason\": \"failed\",\n"
                "  \"steps\": 0,\n"
                "  \"wall_time_s\": 0.25,\n"
                "  \"cells\": 0,\n"
                "  \"cell_steps_per_second\": 0,\n"
                "  \"volumes_m3\": {\n"
                "    \"inflow\": 0,\n"
                "    \"stored\": 0,\n"
                "    \"outflow\": 0,\n"
                "    \"balance_error_percent\": 0\n"
                "  },\n"
                "  \"peak_depth\": {\n"
                "    \"value_m\": 0,\n"
                "    \"I\": 0,\n"
                "    \"J\": 0,\n"
                "    \"x\": 0,\n"
                "    \"y\": 0\n"
                "  },\n"
                "  \"most_negative_depth\": null,\n"
                "  \"files_written\": [],\n"
                "  \"warnings\": [],\n"
                "  \"started_at\": \"\",\n"
                "  \"balance\": [],\n"
                "  \"time_step_check\": null,\n"
                "  \"maxima_files\": []\n"
                "}\n");
}

}  // namespace
}  // namespace sheetflow
