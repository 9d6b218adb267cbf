#include "sheetflow/solver/thread_shares.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <vector>

namespace sheetflow::solver_detail {
namespace {

constexpr int kRuns = 8;

struct Block {
  int thread, k0, k1;
};

// The blocks each thread of a team of `threads` is given, in the order given.
std::vector<Block> blocks_given(int count, int threads) {
  std::vector<std::vector<Block>> per_thread(static_cast<std::size_t>(threads));
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    for_each_block_of_thread<kRuns>(count, [&](int k0, int k1) {
      per_thread[static_cast<std::size_t>(t)].push_back({t, k0, k1});
    });
  }
  std::vector<Block> all;
  for (const auto& blocks : per_thread) all.insert(all.end(), blocks.begin(), blocks.end());
  return all;
}

// Every run is given once, thread after thread in increasing order; no block reaches across
// a block boundary of the batched paths; and the threads' shares differ by at most one group
// of four runs, so that none waits for another a block longer.
TEST(ThreadShares, EveryRunOnceInBlocksAndNoThreadABlockAhead) {
  for (const int count : {0, 1, 3, 4, 5, 8, 15, 21, 50, 400, 1000, 1003}) {
    for (const int threads : {1, 2, 3, 4, 7, 8, 16}) {
      SCOPED_TRACE(::testing::Message() << count << " runs, " << threads << " threads");
      const std::vector<Block> blocks = blocks_given(count, threads);
      int next = 1;
      std::vector<int> share(static_cast<std::size_t>(threads), 0);
      for (const Block& b : blocks) {
        EXPECT_EQ(b.k0, next);
        EXPECT_LE(b.k0, b.k1);
        EXPECT_EQ((b.k0 - 1) / kRuns, (b.k1 - 1) / kRuns) << "block " << b.k0 << " .. " << b.k1;
        share[static_cast<std::size_t>(b.thread)] += b.k1 - b.k0 + 1;
        next = b.k1 + 1;
      }
      EXPECT_EQ(next, count + 1);
      const auto [low, high] = std::minmax_element(share.begin(), share.end());
      EXPECT_LE(*high - *low, 4);
      // A share ends on a group of four, but for the last run.
      for (const Block& b : blocks) {
        if (b.k1 == count || b.k1 % kRuns == 0) continue;
        EXPECT_EQ(b.k1 % 4, 0) << "block " << b.k0;
      }
    }
  }
}

// Bands of whole lines: every run in exactly one band, bands in increasing order, no line
// (row or column) split between two bands, and where every line holds one run the bands'
// sizes differ by at most one group. Lines of several runs (a grid with holes) and one long
// line that swallows the share of the next band are in the table.
TEST(ThreadShares, BandsHoldWholeLinesAndEqualShares) {
  struct Lines {
    const char* name;
    std::vector<int> line;  // line of runs 1 .. n (index 0 unused)
    bool one_run_a_line;
  };
  auto one_each = [](int n) {
    std::vector<int> v(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) v[static_cast<std::size_t>(k)] = k + 2;
    return v;
  };
  auto pairs = [](int n) {
    std::vector<int> v(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) v[static_cast<std::size_t>(k)] = (k + 1) / 2;
    return v;
  };
  std::vector<int> long_line{0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 5, 6, 7};
  const std::vector<Lines> table{{"no runs", {0}, true},
                                 {"one run", one_each(1), true},
                                 {"7 lines", one_each(7), true},
                                 {"50 lines", one_each(50), true},
                                 {"400 lines", one_each(400), true},
                                 {"1003 lines", one_each(1003), true},
                                 {"two runs a line", pairs(41), false},
                                 {"one line of 11 runs", long_line, false}};
  for (const Lines& lines : table) {
    const int count = static_cast<int>(lines.line.size()) - 1;
    auto line = [&](int k) { return lines.line[static_cast<std::size_t>(k)]; };
    for (const int group : {1, 4}) {
      for (const int bands : {1, 2, 3, 4, 7, 8, 16}) {
        SCOPED_TRACE(::testing::Message()
                     << lines.name << ", groups of " << group << ", " << bands << " bands");
        EXPECT_EQ(first_run_of_band(count, 0, bands, group, line), 1);
        EXPECT_EQ(first_run_of_band(count, bands, bands, group, line), count + 1);
        int low = count, high = 0;
        for (int t = 0; t < bands; ++t) {
          const int k0 = first_run_of_band(count, t, bands, group, line);
          const int k1 = first_run_of_band(count, t + 1, bands, group, line);
          EXPECT_LE(k0, k1) << "band " << t;
          if (k0 > 1 && k0 <= count) {
            EXPECT_NE(line(k0), line(k0 - 1)) << "band " << t;
          }
          low = std::min(low, k1 - k0);
          high = std::max(high, k1 - k0);
        }
        if (lines.one_run_a_line) {
          EXPECT_LE(high - low, group);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sheetflow::solver_detail
