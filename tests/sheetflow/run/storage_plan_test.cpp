/*
 * Checks how pool sizes are planned from the counts of a run and what happens when they do not
 * fit. plan_storage turns a RunControl into three totals, fits compares them with fixed
 * capacities, and check_storage_plan prints them and throws FatalError on a refusal unless large
 * pools are asked for. check_model_memory is a separate guard that compares the model's size with
 * the memory of the machine. The console tests compare printed text exactly, so spacing and field
 * widths matter.
 */
#include "sheetflow/run/storage_plan.h"

#include <gtest/gtest.h>

#include "scratch_dir_test.h"

namespace sheetflow {
namespace {

RunControl counts(int ncols, int nrows, int NT, int dikes, int stations, int pumps, int N2,
                  int N3, int row_runs, int column_runs) {
  RunControl rc;
  rc.ncols = ncols;
  rc.nrows = nrows;
  rc.series_intervals = NT;
  rc.dike_count = dikes;
  rc.station_count = stations;
  rc.pump_count = pumps;
  rc.snapshot_count = N2;
  rc.station_output_count = N3;
  rc.NDX1 = rc.NU = row_runs;
  rc.NDY1 = rc.NV = column_runs;
  return rc;
}

TEST(StoragePlan, BlockArithmeticGivesThePrintedValues) {
  struct Case {
    const char* name;
    RunControl rc;
    // -1 marks a total that the case does not check.
    std::int64_t N55, NM22, Nc4;
    bool fits;
  };
  // Nc4 is the number of snapshot and station output names plus 2: 598 + 399 + 2 = 999 fits, while
  // one name more gives 1000 and is refused. The 1000 x 1000 case needs only 4, so another pool
  // refuses it.
  const Case cases[] = {
      // M = 10609, M2 = 41209.
      {"100 x 100, NT 24", counts(100, 100, 24, 1, 1, 1, 2, 1, 100, 100), 910010, 63648, 5, true},
      // The hand-made rain-closed case: 6 x 5, NT 2, one of each, two snapshots.
      {"6 x 5 focus case", counts(6, 5, 2, 1, 1, 1, 2, 1, 5, 6), 3715, 426, 5, true},
      {"599 + 399 names", counts(10, 10, 1, 1, 1, 1, 599, 399, 10, 10), -1, -1, 1000, false},
      {"598 + 399 names", counts(10, 10, 1, 1, 1, 1, 598, 399, 10, 10), -1, -1, 999, true},
      {"1000 x 1000 grid", counts(1000, 1000, 1, 1, 1, 1, 1, 1, 1000, 1000), -1, -1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StoragePlan plan = plan_storage(c.rc);
    if (c.N55 >= 0) {
      EXPECT_EQ(plan.N55, c.N55);
    }
    if (c.NM22 >= 0) {
      EXPECT_EQ(plan.NM22, c.NM22);
    }
    EXPECT_EQ(plan.Nc4, c.Nc4);
    EXPECT_EQ(plan.fits(), c.fits);
  }
}

TEST(StoragePlan, EachLimitIsStrict) {
  // One below each capacity is the largest plan that fits; raising a single total to its capacity
  // must be enough for a refusal.
  StoragePlan plan{kRealPoolCapacity - 1, kIntegerPoolCapacity - 1, kNamePoolCapacity - 1};
  EXPECT_TRUE(plan.fits());
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    StoragePlan full = plan;
    if (which == 0) full.N55 = kRealPoolCapacity;
    if (which == 1) full.NM22 = kIntegerPoolCapacity;
    if (which == 2) full.Nc4 = kNamePoolCapacity;
    EXPECT_FALSE(full.fits());
  }
}

using StoragePlanConsole = flood_test::ScratchDirTest;

TEST_F(StoragePlanConsole, FittingPlanPrintsOneLine) {
  check_storage_plan(StoragePlan{910010, 63648, 5});
  EXPECT_EQ(console.text(), " N55=     910010  NM22 =  63648  Nc4 =      5\n");
}

TEST_F(StoragePlanConsole, RefusedPlanPrintsTheMessageAndFails) {
  try {
    check_storage_plan(StoragePlan{168672, 17669, 1000});
    // FAIL returns from the test without throwing, so the handler below sees only an error from
    // the call above.
    FAIL() << "a plan with Nc4 = 1000 was accepted";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("Nc4 = 1000"), std::string::npos) << error.what();
  }
  // The plan line is printed before the refusal, so the totals are on the console when the run
  // stops.
  EXPECT_EQ(console.text(),
            " N55=     168672  NM22 =  17669  Nc4 =   1000\n"
            " PLEASE check the dynamic storage adress,            it must exceed 6230000 "
            "adresses !\n");
}

TEST_F(StoragePlanConsole, RefusalNamesTheOptionThatLiftsTheLimits) {
  try {
    check_storage_plan(StoragePlan{168672, 17669, 1000});
    FAIL() << "a plan with Nc4 = 1000 was accepted";
  } catch (const recordio::FatalError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("; --large (or SHEETFLOW_LARGE=1) sizes the pools from the counts"),
              std::string::npos)
        << message;
  }
}

// Large pools hold every plan: the plan line is printed as with fixed pools and nothing
// else, whichever limit the plan passes.
TEST_F(StoragePlanConsole, LargePoolsTakeEveryPlan) {
  // NM22 of the 2500 x 2500 plan has more digits than its field of six, which is then filled with
  // asterisks.
  const struct {
    const char* name;
    StoragePlan plan;
    const char* line;
  } cases[] = {
      {"fits anyway", {910010, 63648, 5}, " N55=     910010  NM22 =  63648  Nc4 =      5\n"},
      {"too many names", {168672, 17669, 1000}, " N55=     168672  NM22 =  17669  Nc4 =   1000\n"},
      {"2500 x 2500 cells", plan_storage(counts(2500, 2500, 2, 1, 1, 1, 1, 1, 2500, 2500)),
       " N55=  406905323  NM22 = ******  Nc4 =      4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console.script("");
    EXPECT_NO_THROW(check_storage_plan(c.plan, /*large=*/true));
    EXPECT_EQ(console.text(), c.line);
  }
}

TEST(ModelMemory, RefusesAModelLargerThanTheMachine) {
  // 2500 x 2500 cells with a gridded rain field of a million series values: petabytes.
  RunControl rc = counts(2500, 2500, 1000000, 1, 1, 1, 1, 1, 2500, 2500);
  rc.rain_mode = 2;
  try {
    check_model_memory(rc);
    FAIL() << "a model of " << model_memory_bytes(rc) << " bytes was accepted";
  } catch (const recordio::FatalError& error) {
    const std::string message = error.what();
    // rfind with start 0 tests for a prefix. The 1000001 series values are the 1000000 intervals
    // plus one.
    EXPECT_EQ(message.rfind("the model of 2500 x 2500 cells with 1000001 series values needs ", 0),
              0u)
        << message;
    // The memory figure differs between machines, so only the fixed words around it are matched.
    EXPECT_NE(message.find(" GiB of memory, the machine has \""), std::string::npos) << message;
  }
  EXPECT_NO_THROW(check_model_memory(counts(100, 100, 24, 1, 1, 1, 2, 1, 100, 100)));
}

}  // namespace
}  // namespace sheetflow
