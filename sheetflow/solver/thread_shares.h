// How the threads of a sweep share out runs that are visited a block at a time.
//
// Blocks of eight runs (kColumnBlock) are the unit of the batched paths, but whole blocks share
// out badly: 400 runs make 50 blocks, which 8 threads take as 7 or 6, so that six threads
// wait an eighth of each phase for the two with seven. Each thread instead takes an equal
// share of the runs, in whole groups of four (the lanes of one vector), and visits the blocks
// that fall within its share, a block cut in two where a share ends inside it. The runs of
// these phases are independent of each other, so how they are grouped changes no value.
#pragma once

#include <omp.h>

#include <algorithm>

namespace sheetflow::solver_detail {

// Runs first .. last (none when first > last).
struct RunRange {
  int first = 1;
  int last = 0;
};

// The runs of 1 .. count that thread `thread` of `threads` takes: groups of `group` runs, as
// many for each thread as can be, those with one group more spread among the others. Groups
// of four suit runs whose cells of one step lie side by side, the lanes of one vector.
inline RunRange share_of_runs(int count, int thread, int threads, int group = 4) {
  const long groups = (static_cast<long>(count) + group - 1) / group;
  auto start = [&](int t) {
    return static_cast<int>(std::min<long>(count, groups * t / threads * group)) + 1;
  };
  return {start(thread), start(thread + 1) - 1};
}

// First run of band t of `bands` over runs 1 .. count that lie on lines line(k) (rows or
// columns) in increasing order: the first run of an equal share in groups of `group` runs,
// moved on to the next run that starts a new line, so that no line lies in two bands; count + 1
// for t = bands. Band t holds the runs from its first to the next band's first.
template <class Line>
int first_run_of_band(int count, int t, int bands, int group, Line line) {
  int k = share_of_runs(count, t, bands, group).first;
  while (k > 1 && k <= count && line(k) == line(k - 1)) ++k;
  return k;
}

// Calls block(k0, k1) for the blocks of the calling thread's share of runs 1 .. count, each
// the part of a block of Runs runs (runs 1 .. Runs, Runs + 1 .. 2 Runs, ...) within the share,
// in increasing order; then waits for every thread of the team.
template <int Runs, class Block>
void for_each_block_of_thread(int count, Block block) {
  const RunRange share = share_of_runs(count, omp_get_thread_num(), omp_get_num_threads());
  for (int k0 = share.first; k0 <= share.last;) {
    const int block_end = ((k0 - 1) / Runs + 1) * Runs;
    const int k1 = std::min(share.last, block_end);
    block(k0, k1);
    k0 = k1 + 1;
  }
#pragma omp barrier
}

}  // namespace sheetflow::solver_detail
