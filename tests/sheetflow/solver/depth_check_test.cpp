// The stability check after the sweeps: the first real cell whose depth is NaN or infinite,
// rows J outer and columns I inner; the margin of the cell array is not looked at.
#include "sheetflow/solver/depth_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheetflow {
namespace {

constexpr int kCols = 4;
constexpr int kRows = 3;

TEST(FirstNonFiniteDepth, FindsTheFirstCellRowByRow) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Placed {
    int I, J;
    double value;
  };
  struct Case {
    const char* name;
    std::vector<Placed> cells;
    std::optional<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {"every depth finite, huge values included", {{2, 2, 1e300}, {1, 1, -5.0}}, std::nullopt},
      {"NaN", {{3, 2, kNaN}}, std::pair{3, 2}},
      {"plus infinity", {{1, 3, kInf}}, std::pair{1, 3}},
      {"minus infinity", {{4, 1, -kInf}}, std::pair{4, 1}},
      {"J is the outer loop: (4, 1) before (1, 2)", {{1, 2, kNaN}, {4, 1, kNaN}}, std::pair{4, 1}},
      {"I is the inner loop: (2, 3) before (3, 3)", {{3, 3, kInf}, {2, 3, kNaN}}, std::pair{2, 3}},
      {"the margin is not a real cell",
       {{0, 1, kNaN},
        {kCols + 1, 2, kNaN},
        {2, 0, kInf},
        {2, kRows + 1, kNaN},
        {kCols + 2, kRows + 2, kNaN}},
       std::nullopt},
      {"the last real cell", {{kCols, kRows, kNaN}}, std::pair{kCols, kRows}},
  };
  for (const Case& c : cases) {
    recordio::Grid2<double> D(0, kCols + 2, 0, kRows + 2, 0.001);
    for (const Placed& p : c.cells) D(p.I, p.J) = p.value;
    // Shared among threads, the rows still give the first cell.
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const std::optional<CellIndex> got = first_non_finite_depth(D, kCols, kRows, threads);
      ASSERT_EQ(got.has_value(), c.want.has_value());
      if (!got) continue;
      EXPECT_EQ(got->I, c.want->first);
      EXPECT_EQ(got->J, c.want->second);
    }
  }
}

TEST(FirstNonFiniteDepth, AnEmptyGridHasNothingToFind) {
  recordio::Grid2<double> D(0, 2, 0, 2, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(first_non_finite_depth(D, 0, 0).has_value());
}

}  // namespace
}  // namespace sheetflow
