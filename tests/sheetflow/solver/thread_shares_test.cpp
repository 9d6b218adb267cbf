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

}  // namespace
}  // namespace sheetflow::solver_detail
