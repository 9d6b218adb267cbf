#include "sheetflow/solver/column_blocks.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace sheetflow::solver_detail {
namespace {

struct Span {
  int first, last;
};

// Every (run, position) visit in the order made, one thread.
std::vector<std::pair<int, int>> visits(const std::vector<Span>& runs, int step) {
  std::vector<std::pair<int, int>> seen;
  auto visit = [&](auto... args) {
    if (step == 1) return visit_column_blocks<1>(args...);
    return visit_column_blocks<2>(args...);
  };
  visit(
      static_cast<int>(runs.size()), [&](int k) { return runs[k - 1].first; },
      [&](int k) { return runs[k - 1].last; },
      [&](int k, int pos, int slot) {
        EXPECT_EQ(slot, (k - 1) % kColumnBlock) << "run " << k;
        seen.emplace_back(k, pos);
      });
  return seen;
}

// Ragged runs over more than one block: runs that start and end on different rows, an empty
// run, a one-cell run, and (with step 2) the face positions of the doubled index; and blocks
// whose runs all share their rows, which take the path without per-run bounds.
TEST(ColumnBlocks, VisitsEveryPositionOfEveryRunOnceInIncreasingOrder) {
  const std::vector<Span> cell_runs{{1, 5}, {3, 9}, {2, 2},   {7, 4},  {1, 12}, {5, 6},
                                    {8, 8}, {1, 1}, {4, 11},  {2, 30}, {6, 7},  {9, 15},
                                    {3, 3}, {1, 2}, {10, 20}, {5, 5},  {2, 9}};
  const std::vector<Span> face_runs{{3, 9}, {5, 5},  {1, 21}, {7, 3},  {11, 15},
                                    {3, 3}, {9, 19}, {1, 1},  {5, 13}, {17, 25}};
  std::vector<Span> aligned_cells(kColumnBlock + 2, Span{2, 7});
  aligned_cells.push_back({4, 4});
  std::vector<Span> aligned_faces(2 * kColumnBlock, Span{3, 11});
  aligned_faces.push_back({5, 9});
  for (const auto& [runs, step] : {std::pair{cell_runs, 1}, std::pair{face_runs, 2},
                                   std::pair{aligned_cells, 1}, std::pair{aligned_faces, 2}}) {
    std::map<int, std::vector<int>> by_run;
    for (const auto& [k, pos] : visits(runs, step)) by_run[k].push_back(pos);
    for (int k = 1; k <= static_cast<int>(runs.size()); ++k) {
      std::vector<int> expected;
      for (int pos = runs[k - 1].first; pos <= runs[k - 1].last; pos += step) {
        expected.push_back(pos);
      }
      EXPECT_EQ(by_run[k], expected) << "run " << k << ", step " << step;
    }
  }
}

// Within a block the runs advance together, row by row: a run's later row never comes before
// another run's earlier row of the same block.
TEST(ColumnBlocks, RunsOfABlockAdvanceRowByRow) {
  const std::vector<Span> runs(kColumnBlock + 3, Span{1, 6});
  const auto seen = visits(runs, 1);
  ASSERT_EQ(seen.size(), runs.size() * 6);
  for (std::size_t n = 1; n < seen.size(); ++n) {
    const bool same_block =
        (seen[n].first - 1) / kColumnBlock == (seen[n - 1].first - 1) / kColumnBlock;
    if (same_block) {
      EXPECT_GE(seen[n].second, seen[n - 1].second) << "visit " << n;
    }
  }
  // The first block's runs each take row 1 before any takes row 2.
  for (int k = 1; k <= kColumnBlock; ++k) EXPECT_EQ(seen[k - 1], std::make_pair(k, 1));
}

}  // namespace
}  // namespace sheetflow::solver_detail
