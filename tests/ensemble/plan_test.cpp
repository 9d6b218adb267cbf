/*
 * Checks how an ensemble file and its table are turned into one folder per scenario under
 * out/scenarios. Inputs a scenario leaves alone become links into the base folder, changed ones
 * become files of its own, and plan.csv keeps the table so that read_plan can load it later. The
 * other tests cover what happens to folders already there: an earlier plan is replaced, while a
 * bad table or a foreign folder stops the call before anything is changed.
 */
#include "ensemble/plan.h"

#include <gtest/gtest.h>

#include "base_case.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class PlanTest : public ::testing::Test {
 protected:
  PlanTest() {
    flood_test::write_base_case(scratch_.path() / "base");
    flood_test::write_file(scratch_.path() / "wide.dat", "wide break\n");
    flood_test::write_file(scratch_.path() / "ensemble.txt",
                           "# test ensemble\nbase = base\ntable = table.csv\nout = out\n");
  }

  // Puts the table in place before the ensemble file that names it is read, so it can be found
  // whichever step opens it. A second call replaces the table and keeps the same out folder.
  floodens::EnsembleFile ensemble(const std::string& table) {
    flood_test::write_file(scratch_.path() / "table.csv", table);
    return floodens::read_ensemble_file(scratch_.path() / "ensemble.txt");
  }

  // The fixture does not create this folder, so its absence shows that planning wrote nothing.
  fs::path out() const { return scratch_.path() / "out"; }

  flood_test::ScratchDir scratch_;
};

TEST_F(PlanTest, SharesUnchangedInputsAndWritesChangedOnes) {
  // An empty cell keeps what the base has: plain changes nothing, wet changes control.dat and
  // break1.dat.
  const std::size_t count = floodens::plan_ensemble(
      ensemble("name,rain_factor,file:break1.dat\nplain,,\nwet,2.5,wide.dat\n"));
  EXPECT_EQ(count, 2u);
  const fs::path plain = out() / "scenarios" / "plain";
  const fs::path wet = out() / "scenarios" / "wet";
  for (const char* input :
       {"2-d.dat", "files.lst", "control.dat", "grid.dat", "rain.dat", "break1.dat"}) {
    SCOPED_TRACE(input);
    ASSERT_TRUE(fs::is_symlink(plain / input));
    // The link must hold the absolute, resolved path, so it works from any directory. The
    // assertion above comes first because read_symlink throws on a file that is not a link.
    EXPECT_EQ(fs::read_symlink(plain / input), fs::canonical(scratch_.path() / "base" / input));
  }
  // results of an earlier run in the base folder are never linked: the run would write
  // through the link into the base
  for (const char* output : {"FOR080.DAT", "df0_1h.asc", "outlet.out"}) {
    SCOPED_TRACE(output);
    // symlink_status does not follow links, so a link with a missing target would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(plain / output)));
  }
  EXPECT_FALSE(fs::is_symlink(wet / "break1.dat"));
  EXPECT_EQ(flood_test::read_file(wet / "break1.dat"), "wide break\n");
  EXPECT_FALSE(fs::is_symlink(wet / "control.dat"));
  std::string expected = flood_test::valley_file("control.dat");
  const std::string before = "R4  1.00  1.0000";
  // Both texts have the same length. A search that finds nothing makes replace() throw, so a
  // changed example file cannot pass unnoticed.
  expected.replace(expected.find(before), before.size(), "R4  2.50  1.0000");
  EXPECT_EQ(flood_test::read_file(wet / "control.dat"), expected);
  EXPECT_TRUE(fs::is_symlink(wet / "rain.dat"));
  EXPECT_EQ(flood_test::read_file(out() / "plan.csv"),
            "name,rain_factor,file:break1.dat\nplain,,\nwet,2.5,wide.dat\n");

  const floodens::Plan plan = floodens::read_plan(out());
  ASSERT_EQ(plan.size(), 2u);
  // Indices follow the table rows from 0, so 1 is the second scenario.
  EXPECT_EQ(plan.name(1), "wet");
  EXPECT_EQ(plan.scenario_dir(1), wet);
}

TEST_F(PlanTest, WritesNothingWhenARowIsBad) {
  // The good row comes first: the whole table has to be checked before the first folder is made.
  EXPECT_THROW(floodens::plan_ensemble(ensemble("name,rain_factor\ngood,1\nbad,x\n")),
               recordio::FatalError);
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PlanTest, ReplanningReplacesTheEarlierScenarios) {
  floodens::plan_ensemble(ensemble("name,rain_factor\nold,1\n"));
  flood_test::write_file(out() / "scenarios" / "old" / "FOR080.DAT", "result\n");
  // Collected results belong to the scenarios they were made from, so replanning has to remove
  // them too.
  fs::create_directories(out() / "collect");
  flood_test::write_file(out() / "collect" / "scenarios.csv", "old,1\n");
  floodens::plan_ensemble(ensemble("name,rain_factor\nnew,2\n"));
  EXPECT_FALSE(fs::exists(out() / "scenarios" / "old"));
  EXPECT_FALSE(fs::exists(out() / "collect"));
  EXPECT_TRUE(fs::exists(out() / "scenarios" / "new" / "control.dat"));
}

TEST_F(PlanTest, RefusesAFolderOfScenariosItDidNotPlan) {
  // Replanning deletes the scenarios folder, and plan.csv is the sign that it came from a plan.
  // Without that file the folder must be left as it is.
  fs::create_directories(out() / "scenarios" / "mine");
  try {
    floodens::plan_ensemble(ensemble("name,rain_factor\na,1\n"));
    ADD_FAILURE() << "no error";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("holds scenarios without a plan.csv"),
              std::string::npos);
  }
  EXPECT_TRUE(fs::exists(out() / "scenarios" / "mine"));
}

TEST_F(PlanTest, EnsembleFileFaultsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The files named here do not exist, yet the faults in the text are what is reported. A missing
  // key belongs to no line, so that message has no line number.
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
