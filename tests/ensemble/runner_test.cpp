/*
 * Runs planned scenarios with a shell script in place of the simulator and checks what is left in
 * their folders: captured output, exit status and error. A scenario's state is read back from
 * those files, so asking for the unfinished scenarios again after a run is what selects the next
 * batch. The last tests check the text of a Slurm array job without submitting one.
 */
#include "ensemble/runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base_case.h"
#include "ensemble/scenario_state.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A stand-in simulator: counts its runs in the run folder, records the thread count it was
// given, and fails while the folder holds "fail-now".
constexpr const char* kFakeSimulator =
    "#!/bin/sh\n"
    "echo run >> runs.txt\n"
    "echo \"$SHEETFLOW_THREADS\" > threads.txt\n"
    "echo 'simulated output'\n"
    "if [ -f fail-now ]; then\n"
    "  echo 'progress line' >&2\n"
    "  echo 'sheetflow: error: rain.dat (unit 1) record 3: bad value \"x\"' >&2\n"
    "  exit 2\n"
    "fi\n"
    "exit 0\n";

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    plan_ = flood_test::plan_three_scenarios(scratch_.path());
    simulator_ = scratch_.path() / "fake-sheetflow";
    flood_test::write_file(simulator_, kFakeSimulator);
    ::chmod(simulator_.c_str(), 0755);
  }

  // The script appends one line per start, so the number of newlines is the number of runs, across
  // several run_local calls. No file means the scenario was never started.
  int runs(std::size_t index) const {
    const fs::path counter = plan_.scenario_dir(index) / "runs.txt";
    if (!fs::exists(counter)) return 0;
    const std::string text = flood_test::read_file(counter);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  flood_test::ScratchDir scratch_;
  floodens::Plan plan_;
  fs::path simulator_;
};

TEST_F(RunnerTest, RecordsEachRunAndRerunsOnlyTheUnfinished) {
  // Only the presence of this file counts; the script tests for it and then exits with status 2.
  flood_test::write_file(plan_.scenario_dir(1) / "fail-now", "");
  EXPECT_EQ(floodens::unfinished_scenarios(plan_), (std::vector<std::size_t>{0, 1, 2}));

  // Three scenarios with two allowed at once, so one has to wait for a free place. The failure in
  // scenario 1 must not keep the others from running.
  floodens::run_local(plan_, floodens::unfinished_scenarios(plan_), 2, {simulator_, "", false});
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(plan_.name(i));
    EXPECT_EQ(runs(i), 1);
    EXPECT_EQ(flood_test::read_file(plan_.scenario_dir(i) / "threads.txt"), "1\n");
    // Standard output alone is captured here; the script's error lines must not be mixed into it.
    EXPECT_EQ(flood_test::read_file(plan_.scenario_dir(i) / "sheetflow.out"), "simulated output\n");
  }
  const floodens::ScenarioState failed = floodens::read_scenario_state(plan_.scenario_dir(1));
  EXPECT_TRUE(failed.ran);
  EXPECT_FALSE(failed.finished);
  EXPECT_EQ(failed.exit_status, 2);
  // The script prints "progress line" first and the error after it, so the state must pick the
  // later line of standard error.
  EXPECT_EQ(failed.error, "sheetflow: error: rain.dat (unit 1) record 3: bad value \"x\"");
  EXPECT_EQ(floodens::describe_state("b", failed),
            "b: failed with exit status 2: sheetflow: error: rain.dat (unit 1) record 3: bad "
            "value \"x\"");
  EXPECT_EQ(floodens::unfinished_scenarios(plan_), (std::vector<std::size_t>{1}));

  // the fault mended, the next run takes the failed scenario only
  fs::remove(plan_.scenario_dir(1) / "fail-now");
  // The list is worked out afresh and holds only index 1, so the run counts go from 1, 1, 1 to 1,
  // 2, 1.
  floodens::run_local(plan_, floodens::unfinished_scenarios(plan_), 2, {simulator_, "", false});
  EXPECT_EQ(runs(0), 1);
  EXPECT_EQ(runs(1), 2);
  EXPECT_EQ(runs(2), 1);
  EXPECT_TRUE(floodens::unfinished_scenarios(plan_).empty());
}

TEST_F(RunnerTest, TheSimulatorsSummaryDecidesOverTheExitStatus) {
  const fs::path dir = plan_.scenario_dir(0);
  struct Case {
    const char* summary;  // nullptr: none written
    int exit_status;
    bool finished;
    const char* error;
  };
  // A readable summary wins: status "failed" with exit status 0 is still unfinished, and its error
  // text is the one reported. Without a summary, or with one that cannot be parsed, the exit
  // status decides, so the damaged row with status 0 counts as finished.
  const Case cases[] = {
      {nullptr, 0, true, ""},
      {R"({"status":"finished","exit_status":0,"error":null})", 0, true, ""},
      {R"({"status":"failed","exit_status":2,"error":"sheetflow: error: grid.dat record 4"})", 2,
       false, "sheetflow: error: grid.dat record 4"},
      {R"({"status":"failed","exit_status":0,"error":"stopped early"})", 0, false, "stopped early"},
      {"{damaged", 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary ? c.summary : "no summary");
    // All rows share one folder, so the state of the row before must go first, or its summary
    // could decide this one.
    floodens::clear_scenario_state(dir);
    if (c.summary) flood_test::write_file(dir / "run-summary.json", c.summary);
    floodens::record_exit_status(dir, c.exit_status);
    const floodens::ScenarioState state = floodens::read_scenario_state(dir);
    EXPECT_TRUE(state.ran);
    EXPECT_EQ(state.finished, c.finished);
    EXPECT_EQ(state.error, c.error);
  }
  // a run that died before recording anything is not finished
  floodens::clear_scenario_state(dir);
  EXPECT_FALSE(floodens::read_scenario_state(dir).ran);
  EXPECT_EQ(floodens::describe_state("a", floodens::read_scenario_state(dir)), "a: not run");
}

// A failed start is not a run: no exit status is recorded, so the scenario stays "not run" and is
// taken again next time.
TEST_F(RunnerTest, ASimulatorThatCannotStartLeavesEveryScenarioUnfinished) {
  const floodens::RunOutcome outcome =
      floodens::run_local(plan_, {0, 2}, 2, {scratch_.path() / "no-such-simulator", "", false});
  EXPECT_EQ(floodens::unfinished_scenarios(plan_), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_FALSE(floodens::read_scenario_state(plan_.scenario_dir(0)).ran);
  // Only indices 0 and 2 were asked for, and not_run is keyed by scenario index, not by position
  // in the request, hence at(2) with two entries.
  ASSERT_EQ(outcome.not_run.size(), 2u);
  EXPECT_NE(outcome.not_run.at(2).find("no-such-simulator\" in"), std::string::npos)
      << outcome.not_run.at(2);
  EXPECT_NE(outcome.not_run.at(2).find(": no such file or directory"), std::string::npos)
      << outcome.not_run.at(2);
}

TEST(SlurmJob, ArrayRangesListRunsOfIndices) {
  struct Case {
    std::vector<std::size_t> indices;
    int throttle;
    const char* ranges;
  };
  // Neighbouring indices fold into a range and lone ones stand alone: 1, 4, 5, 6, 9 gives
  // "1,4-6,9". A throttle above 0 is appended after "%", Slurm's limit on tasks running at once,
  // and 0 leaves it out.
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5}, 0, "0-5"},
      {{0, 1, 2, 3, 4, 5}, 2, "0-5%2"},
      {{1, 4, 5, 6, 9}, 0, "1,4-6,9"},
      {{7}, 3, "7%3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    EXPECT_EQ(floodens::slurm_array_ranges(c.indices, c.throttle), c.ranges);
  }
}

TEST(SlurmJob, ScriptRunsOneTaskPerIndexWithQuotedPaths) {
  const floodens::TaskCommand task{"/opt/flood/floodens", "/data/it's here/ensemble.txt",
                                   "/data/out", "/opt/flood/sheetflow", "10min"};
  const std::string script = floodens::slurm_job_script(task, "/data/out/slurm", 90);
  // rfind from position 0 can match only at the start, which is where the kernel needs the "#!"
  // line.
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  // told to stop 90 s before the limit, requeued, and its log kept over the pieces
  for (const char* line : {"#SBATCH --output=/data/out/slurm/task-%A_%a.log\n",
                           "#SBATCH --signal=B:TERM@90\n", "#SBATCH --requeue\n",
                           "#SBATCH --open-mode=append\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line << script;
  }
  // A single quote inside a quoted path closes the quotes, adds an escaped quote and opens them
  // again. The index is in double quotes so that the shell fills it in for each task. exec
  // replaces the shell, so the TERM that Slurm sends to the batch shell reaches floodens itself.
  EXPECT_NE(script.find("exec '/opt/flood/floodens' task '/data/it'\\''s here/ensemble.txt' "
                        "--out '/data/out' --sheetflow '/opt/flood/sheetflow' "
                        "--checkpoint-every '10min' --index \"$SLURM_ARRAY_TASK_ID\"\n"),
            std::string::npos)
      << script;
}

}  // namespace
