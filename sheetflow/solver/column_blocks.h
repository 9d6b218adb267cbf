// Column runs visited a block of adjacent runs at a time, row by row across the block.
//
// The arrays are stored row by row, so a column run read alone touches a new cache line at
// every cell, and on a wide grid the lines it fetched are evicted before the next column
// could reuse them. Runs of one block that stand on the same row read neighbouring values of
// that row's lines instead, so each line is fetched once per block rather than once per
// column. Only work whose runs do not read what other runs write may be visited this way:
// the values are then the same in any order.
#pragma once

#include <algorithm>
#include <array>
#include <climits>

#include "sheetflow/solver/thread_shares.h"

namespace sheetflow::solver_detail {

// Runs per block: eight doubles fill one cache line.
inline constexpr int kColumnBlock = 8;

// Visits, for the runs k = 1 .. count, the positions first(k), first(k) + Step, ..
// last(k), as visit(k, position, slot) with slot = k's place in its block (0 .. kColumnBlock-1)
// for state a run carries along. Within a run the positions come in increasing order; the
// runs are shared out among the threads of an enclosing parallel region (with a barrier at
// the end). before_row(position, k0, k1) is called before the runs k0 .. k1 of a block take
// a position (to fetch ahead what later rows will read, or to do the work of the whole row);
// it returns true when it has visited the runs at that position itself. A block shared by
// two threads (thread_shares.h) is visited as two.
template <int Step, class First, class Last, class Visit, class BeforeRow>
void visit_column_blocks(int count, First first, Last last, Visit visit, BeforeRow before_row) {
  static_assert(Step == 1 || Step == 2, "cells or faces of the doubled index");
  for_each_block_of_thread<kColumnBlock>(count, [&](int k0, int k1) {
    std::array<int, kColumnBlock> from{}, to{};
    int lowest = INT_MAX, highest = INT_MIN;
    for (int k = k0; k <= k1; ++k) {
      from[k - k0] = first(k);
      to[k - k0] = last(k);
      lowest = std::min(lowest, from[k - k0]);
      highest = std::max(highest, to[k - k0]);
    }
    bool aligned = true;  // every run of the block spans lowest .. highest
    for (int k = k0; k <= k1; ++k)
      aligned = aligned && from[k - k0] == lowest && to[k - k0] == highest;
    if (aligned) {
      for (int pos = lowest; pos <= highest; pos += Step) {
        if (before_row(pos, k0, k1)) continue;
        for (int k = k0; k <= k1; ++k) visit(k, pos, k - k0);
      }
      return;
    }
    for (int pos = lowest; pos <= highest; ++pos) {
      if (before_row(pos, k0, k1)) continue;
      for (int k = k0; k <= k1; ++k) {
        const int s = k - k0;
        if (pos < from[s] || pos > to[s] || (Step == 2 && ((pos - from[s]) & 1) != 0)) continue;
        visit(k, pos, s);
      }
    }
  });
}

template <int Step, class First, class Last, class Visit>
void visit_column_blocks(int count, First first, Last last, Visit visit) {
  visit_column_blocks<Step>(count, first, last, visit, [](int, int, int) { return false; });
}

}  // namespace sheetflow::solver_detail
