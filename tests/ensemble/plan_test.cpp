/*
 * Plans small ensembles in a scratch folder and inspects the tree that results: which scenario
 * files are links into the base case, which are files of their own and which are absent. Each
 * planning test writes a table through the fixture, reads the ensemble file and hands the result
 * to plan_ensemble, which reports bad input by throwing recordio::FatalError. One test goes on to
 * run the planned scenarios, because a write through a leftover link would damage the base case.
 */
#include "ensemble/plan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base_case.h"
#include "ensemble/scenario_state.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class PlanTest : public ::testing::Test {
 protected:
  // Lays down what every plan needs except the table, which each test supplies. The relative paths
  // in ensemble.txt must resolve to this scratch folder, since out() looks for the results there.
  PlanTest() {
    flood_test::write_base_case(scratch_.path() / "base");
    flood_test::write_file(scratch_.path() / "wide.dat", "wide break\n");
    flood_test::write_file(scratch_.path() / "ensemble.txt",
                           "# test ensemble\nbase = base\ntable = table.csv\nout = out\n");
  }

  // Overwrites table.csv on each call, so a test that plans twice calls it again with the new rows
  // and keeps the same output folder.
  floodens::EnsembleFile ensemble(const std::string& table) {
    flood_test::write_file(scratch_.path() / "table.csv", table);
    return floodens::read_ensemble_file(scratch_.path() / "ensemble.txt");
  }

  fs::path out() const { return scratch_.path() / "out"; }

  flood_test::ScratchDir scratch_;
};

TEST_F(PlanTest, SharesUnchangedInputsAndWritesChangedOnes) {
  // An empty cell leaves that input as the base has it, so "plain" changes nothing and can share
  // every input, while "wet" changes two.
  const std::size_t count = floodens::plan_ensemble(
      ensemble("name,rain_factor,file:break1.dat\nplain,,\nwet,2.5,wide.dat\n"));
  EXPECT_EQ(count, 2u);
  const fs::path plain = out() / "scenarios" / "plain";
  const fs::path wet = out() / "scenarios" / "wet";
  for (const char* input :
       {"2-d.dat", "files.lst", "control.dat", "grid.dat", "rain.dat", "break1.dat"}) {
    SCOPED_TRACE(input);
    ASSERT_TRUE(fs::is_symlink(plain / input));
    // The link target is compared unresolved with the canonical path, so a relative link or a
    // chain of links would fail here.
    EXPECT_EQ(fs::read_symlink(plain / input), fs::canonical(scratch_.path() / "base" / input));
  }
  // results of an earlier run in the base folder are never linked: the run would write
  // through the link into the base
  for (const char* output : {"FOR080.DAT", "df0_1h.asc", "outlet.out"}) {
    SCOPED_TRACE(output);
    // exists() on a path follows links and would call a dangling one absent; symlink_status looks
    // at the link itself, so even a broken link is caught.
    EXPECT_FALSE(fs::exists(fs::symlink_status(plain / output)));
  }
  EXPECT_FALSE(fs::is_symlink(wet / "break1.dat"));
  EXPECT_EQ(flood_test::read_file(wet / "break1.dat"), "wide break\n");
  EXPECT_FALSE(fs::is_symlink(wet / "control.dat"));
  // The expected file is the base text with one field changed: a factor of 2.5 turns 1.00 into
  // 2.50 in the same four columns. Comparing the whole file shows that no other byte moved. The
  // factor lands in control.dat, which is why rain.dat is still a link below.
  std::string expected = flood_test::valley_file("control.dat");
  const std::string before = "R4  1.00  1.0000";
  expected.replace(expected.find(before), before.size(), "R4  2.50  1.0000");
  EXPECT_EQ(flood_test::read_file(wet / "control.dat"), expected);
  EXPECT_TRUE(fs::is_symlink(wet / "rain.dat"));
  EXPECT_EQ(flood_test::read_file(out() / "plan.csv"),
            "name,rain_factor,file:break1.dat\nplain,,\nwet,2.5,wide.dat\n");

  // Reading the plan back gives rows in table order counted from 0, so index 1 is "wet".
  const floodens::Plan plan = floodens::read_plan(out());
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan.name(1), "wet");
  EXPECT_EQ(plan.scenario_dir(1), wet);
}

TEST_F(PlanTest, WritesNothingWhenARowIsBad) {
  // The good row comes first on purpose: if rows were written as they were checked, "good" would
  // already be on disk when "x" is refused.
  EXPECT_THROW(floodens::plan_ensemble(ensemble("name,rain_factor\ngood,1\nbad,x\n")),
               recordio::FatalError);
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PlanTest, ReplanningReplacesTheEarlierScenarios) {
  floodens::plan_ensemble(ensemble("name,rain_factor\nold,1\n"));
  // Leaves a result and a collected table behind, so that the second plan has to clear away more
  // than it wrote itself. Otherwise old results could pass for those of the new rows.
  flood_test::write_file(out() / "scenarios" / "old" / "FOR080.DAT", "result\n");
  fs::create_directories(out() / "collect");
  flood_test::write_file(out() / "collect" / "scenarios.csv", "old,1\n");
  floodens::plan_ensemble(ensemble("name,rain_factor\nnew,2\n"));
  EXPECT_FALSE(fs::exists(out() / "scenarios" / "old"));
  EXPECT_FALSE(fs::exists(out() / "collect"));
  EXPECT_TRUE(fs::exists(out() / "scenarios" / "new" / "control.dat"));
}

// The plan.csv in the output folder is what marks its scenarios as planned and so replaceable.
// Without it the plan must stop before deleting anything, and "mine" must survive.
TEST_F(PlanTest, RefusesAFolderOfScenariosItDidNotPlan) {
  fs::create_directories(out() / "scenarios" / "mine");
  try {
    floodens::plan_ensemble(ensemble("name,rain_factor\na,1\n"));
    // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW because
    // the message is checked too.
    ADD_FAILURE() << "no error";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("holds scenarios without a plan.csv"),
              std::string::npos);
  }
  EXPECT_TRUE(fs::exists(out() / "scenarios" / "mine"));
}

TEST_F(PlanTest, NoWriteOfAScenarioReachesTheBaseCase) {
  const fs::path base = scratch_.path() / "base";
  // files of the user's base folder that the simulator does not read, the kriging cache
  // (read or written), and the temporary file of an earlier run's summary
  const std::pair<const char*, const char*> base_files[] = {
      {"notes.txt", "my notes\n"},
      {"survey.csv", "x,y\n"},
      {"alabatemp", "cached weights\n"},
      {"run-summary.json.new", "{}\n"}};
  // These must exist before planning, since the plan decides what to link from what it finds in
  // the base folder.
  for (const auto& [name, text] : base_files) flood_test::write_file(base / name, text);
  // a scenario whose own file list names its station outputs after two of them
  std::string own_list = flood_test::valley_file("files.lst");
  // 13 and 10 are the lengths of the names replaced. If valley_file no longer held a name, find
  // would return npos and replace would throw std::out_of_range, so the test cannot pass on an
  // unchanged list.
  own_list.replace(own_list.find("midvalley.out"), 13, "notes.txt");
  own_list.replace(own_list.find("outlet.out"), 10, "survey.csv");
  flood_test::write_file(scratch_.path() / "own.lst", own_list);
  floodens::plan_ensemble(ensemble("name,file:files.lst\nplain,\nown,own.lst\n"));

  const fs::path plain = out() / "scenarios" / "plain";
  const fs::path own = out() / "scenarios" / "own";
  for (const fs::path& dir : {plain, own}) {
    SCOPED_TRACE(dir.filename().string());
    // The cache may be written by a run, so each scenario gets its own copy with the base's
    // contents, not a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "alabatemp")));
    EXPECT_EQ(flood_test::read_file(dir / "alabatemp"), "cached weights\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "run-summary.json.new")));
  }
  // only read by the plain scenario's run: shared
  EXPECT_TRUE(fs::is_symlink(plain / "notes.txt"));
  // The same base file is treated differently per scenario: "own" lists it as an output, so a link
  // here would send the run's output into the base.
  EXPECT_FALSE(fs::exists(fs::symlink_status(own / "notes.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(own / "survey.csv")));

  // a run that writes every output its file list names, and the cache
  const fs::path fake = scratch_.path() / "fake-sheetflow";
  flood_test::write_file(fake,
                         "#!/bin/sh\n"
                         "for f in $(sed -n '6,9p' files.lst) alabatemp run-summary.json.new; do\n"
                         "  echo 'written by the run' > \"$f\"\n"
                         "done\n");
  ::chmod(fake.c_str(), 0755);
  for (const fs::path& dir : {plain, own}) floodens::run_scenario(dir, {fake, "", false});
  EXPECT_EQ(flood_test::read_file(own / "survey.csv"), "written by the run\n");
  for (const auto& [name, text] : base_files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(flood_test::read_file(base / name), text);
  }
}

TEST_F(PlanTest, RefusesAnOutputNamedAfterAnInput) {
  std::string list = flood_test::valley_file("files.lst");
  // The station output now bears the name of an input, so a run would overwrite the rain it reads.
  // The plan must refuse this before the output folder is created.
  list.replace(list.find("outlet.out"), 10, "rain.dat");
  flood_test::write_file(scratch_.path() / "bad.lst", list);
  try {
    floodens::plan_ensemble(ensemble("name,file:files.lst\nbad,bad.lst\n"));
    ADD_FAILURE() << "no error";
  } catch (const recordio::FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "files.lst: the output \"rain.dat\" is also an input of the run");
  }
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PlanTest, EnsembleFileFaultsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Faults in a line carry its number, counted from 1: "colour" stands on the fourth line. A
  // missing key belongs to no line and can only be known at the end of the file, so that message
  // names the file alone.
  const Case cases[] = {
      {"base = b\ntable = t\nout = o\ncolour = red\n",
       "ensemble.txt line 4: unknown key \"colour\""},
      {"base b\n", "ensemble.txt line 1: expected \"key = value\", got \"base b\""},
      {"base =\n", "ensemble.txt line 1: empty value for \"base\""},
      {"base = b\ntable = t\n", "ensemble.txt: no \"out = ...\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    flood_test::write_file(scratch_.path() / "ensemble.txt", c.text);
    try {
      floodens::read_ensemble_file(scratch_.path() / "ensemble.txt");
      ADD_FAILURE() << "no error";
    } catch (const recordio::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
