// Row and column runs: scan order, the run that reaches the last row or column ending one
// cell short, single-cell runs, the header counts and the refused grids.
#include "gridprep/run_lists.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "recordio/recordio.h"

namespace {

using gridprep_test::kNoData;
using gridprep_test::make_grid;
constexpr float V = 1.0f;  // a valid cell
constexpr float N = kNoData;

struct Pair {
  int first;
  int second;
  bool operator==(const Pair&) const = default;
  friend void PrintTo(const Pair& p, std::ostream* os) {
    *os << "(" << p.first << ", " << p.second << ")";
  }
};

std::vector<Pair> pairs(const recordio::Grid2<int>& list, int count) {
  std::vector<Pair> out;
  for (int k = 1; k <= count; ++k) out.push_back({list(k, 1), list(k, 2)});
  return out;
}

std::vector<int> values(const recordio::Array1<int>& list, int count) {
  std::vector<int> out;
  for (int k = 1; k <= count; ++k) out.push_back(list(k));
  return out;
}

// One column, rows given south first.
gridprep::ModelGrid column(const std::vector<float>& south_first) {
  std::vector<std::vector<float>> rows;
  for (auto it = south_first.rbegin(); it != south_first.rend(); ++it) rows.push_back({*it});
  return make_grid(rows);
}

TEST(ColumnRuns, EndAtTheCellBeforeANoDataCellOrBeforeTheLastRow) {
  struct Case {
    const char* name;
    std::vector<float> cells;  // south first
    std::vector<Pair> NDYY;
    std::vector<Pair> NVXX;
  };
  const Case cases[] = {
      {"valid from the first to the last row", {V, V, V, V, V}, {{1, 4}}, {{3, 7}}},
      {"runs at 2..4 and 7 of 8 rows", {N, V, V, V, N, N, V, N}, {{2, 4}, {7, 7}},
       {{5, 7}, {15, 13}}},
      {"one cell before a no-data cell", {N, V, N}, {{2, 2}}, {{5, 3}}},
      {"start in the last row", {V, N, V}, {{1, 1}, {3, 2}}, {{3, 1}, {7, 3}}},
      {"a single valid row", {V}, {{1, 0}}, {{3, -1}}},
      {"only the last row valid", {N, N, V}, {{3, 2}},
       {{7, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gridprep::RunLists runs = gridprep::build_run_lists(column(c.cells), "dtm.asc");
    ASSERT_EQ(runs.NDY1, static_cast<int>(c.NDYY.size()));
    EXPECT_EQ(pairs(runs.NDYY, runs.NDY1), c.NDYY);
    EXPECT_EQ(pairs(runs.NVXX, runs.NV), c.NVXX);
    EXPECT_EQ(values(runs.NDY, runs.NDY1), std::vector<int>(c.NDYY.size(), 1));
    EXPECT_EQ(values(runs.NVX, runs.NV), std::vector<int>(c.NDYY.size(), 2));
  }
}

class SmallGridRuns : public ::testing::Test {
 protected:
  // j = 3 .. 1, west to east.
  SmallGridRuns()
      : runs(gridprep::build_run_lists(make_grid({{V, V, N, V},
                                                  {N, V, V, V},
                                                  {V, V, V, N}}),
                                       "dtm.asc")) {}
  gridprep::RunLists runs;
};

TEST_F(SmallGridRuns, RowRunsInScanOrder) {
  EXPECT_EQ(runs.NDX1, 4);
  EXPECT_EQ(values(runs.NDX, runs.NDX1), (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(pairs(runs.NDXX, runs.NDX1), (std::vector<Pair>{{1, 3}, {2, 3}, {1, 2}, {4, 3}}));
  EXPECT_EQ(values(runs.NUY, runs.NU), (std::vector<int>{2, 4, 6, 6}));
  EXPECT_EQ(pairs(runs.NUYY, runs.NU), (std::vector<Pair>{{3, 5}, {5, 5}, {3, 3}, {9, 5}}));
}

TEST_F(SmallGridRuns, ColumnRunsInScanOrder) {
  EXPECT_EQ(runs.NDY1, 5);
  EXPECT_EQ(values(runs.NDY, runs.NDY1), (std::vector<int>{1, 1, 2, 3, 4}));
  EXPECT_EQ(pairs(runs.NDYY, runs.NDY1),
            (std::vector<Pair>{{1, 1}, {3, 2}, {1, 2}, {1, 2}, {2, 2}}));
}

TEST_F(SmallGridRuns, HeaderCounts) {
  EXPECT_EQ(runs.NV, 5);
  EXPECT_EQ(runs.NU, 4);
  EXPECT_EQ(runs.NV1, 2);  // 2 x the column of the first column run
  EXPECT_EQ(runs.NV2, 8);  // 2 x the column of the last
  EXPECT_EQ(runs.NU1, 3);  // smallest first x face
  EXPECT_EQ(runs.NU2, 5);  // largest last x face
}

TEST(RunCounts, LargestLastFaceStartsFromZero) {
  // Every row of a one-column grid gives the run (1, 0), whose last face 2·0 − 1 = −1 lies
  // below the start value 0 of the largest last face.
  const gridprep::RunLists runs = gridprep::build_run_lists(column({V, V}), "dtm.asc");
  EXPECT_EQ(runs.NDX1, 2);
  EXPECT_EQ(runs.NU1, 3);
  EXPECT_EQ(runs.NU2, 0);  // every last face is -1: the start value 0 stays
}

TEST(RunLists, RefusesAGridWithoutValidCell) {
  try {
    gridprep::build_run_lists(make_grid({{N, N}, {N, N}}), "dtm.asc");
    FAIL() << "no error";
  } catch (const recordio::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("dtm.asc"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no valid cell"), std::string::npos) << e.what();
  }
}

TEST(RunLists, RefusesMoreRunsThanTheGridFileListsHold) {
  struct Case {
    const char* kind;
    std::vector<std::vector<float>> rows;
  };
  // 800 columns of two runs each; then 3 rows of 600 one-cell runs each.
  std::vector<float> checker;
  for (int i = 0; i < 1200; ++i) checker.push_back(i % 2 == 0 ? V : N);
  const Case cases[] = {
      {"column runs", {std::vector<float>(800, V), std::vector<float>(800, N),
                       std::vector<float>(800, V), std::vector<float>(800, V)}},
      {"row runs", {checker, checker, checker}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    try {
      gridprep::build_run_lists(make_grid(c.rows), "dtm.asc");
      FAIL() << "no error";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("more than 1500 ") + c.kind),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(RunLists, AcceptsExactly1500Runs) {
  const gridprep::RunLists runs = gridprep::build_run_lists(
      make_grid({std::vector<float>(1500, V), std::vector<float>(1500, V)}), "dtm.asc");
  EXPECT_EQ(runs.NDY1, 1500);
  EXPECT_EQ(runs.NV2, 3000);
}

}  // namespace
