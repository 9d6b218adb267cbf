// The domain cells in the order of for_each_domain_cell (column run by column run, rows upward),
// with what each cell needs read row by row across a few neighbouring runs at a time, and on
// several threads.
//
// The arrays are stored row by row, so a column run read on its own touches a new cache line
// and a new page at every cell; on a grid of a million cells the report-time scans spent most
// of their time on those misses. Here the values are first loaded by rows across a block of
// runs into a buffer (the runs of a block that stand on one row read neighbouring values of
// that row), then handed on run by run in the column-run order, which the sums over them
// depend on. Every cell is loaded once per visit of for_each_domain_cell and used in the same
// order, so a sum or a search over the used values gives the same bits. With several threads
// the other threads load the next blocks while the calling thread uses those loaded before:
// the loads may come in any order, the uses come in one.
#pragma once

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow {

// Runs loaded together: up to 64 (eight cache lines of each row), and no more than 64K cells
// (16K a block on several threads, which keep two blocks each) unless one run holds more.
inline constexpr int kRunsLoadedTogether = 64;
inline constexpr std::size_t kCellsLoadedTogether = 65536;
inline constexpr std::size_t kCellsLoadedByThread = 16384;

namespace in_order_detail {

// Runs k0 .. k0 + count - 1, holding `cells` cells in all.
struct RunBlock {
  int k0 = 1;
  int count = 0;
  std::size_t cells = 0;
};

inline std::size_t run_length(const ModelArrays& a, int k) {
  const int first = a.NDYY(k, 1), last = a.NDYY(k, 2);
  return last >= first ? static_cast<std::size_t>(last - first) + 1 : 0;
}

// The runs 1 .. NDY1 cut into blocks of neighbouring runs in order.
inline std::vector<RunBlock> run_blocks(const RunControl& rc, const ModelArrays& a,
                                        std::size_t cells_together) {
  std::vector<RunBlock> blocks;
  for (int k0 = 1; k0 <= rc.NDY1;) {
    RunBlock b{k0, 1, run_length(a, k0)};
    while (b.count < kRunsLoadedTogether && k0 + b.count <= rc.NDY1 &&
           b.cells + run_length(a, k0 + b.count) <= cells_together) {
      b.cells += run_length(a, k0 + b.count);
      ++b.count;
    }
    blocks.push_back(b);
    k0 += b.count;
  }
  return blocks;
}

// Loads the cells of block `b` into `buffer`, row by row across its runs; run k's cells lie
// from the sum of the lengths of the runs before it, rows upward.
template <class Load, class Value>
void load_block(const ModelArrays& a, const RunBlock& b, Load& load, std::vector<Value>& buffer) {
  buffer.resize(b.cells);
  if (b.count == 1) {
    const int I = a.NDY(b.k0), first = a.NDYY(b.k0, 1), last = a.NDYY(b.k0, 2);
    for (int J = first; J <= last; ++J) buffer[static_cast<std::size_t>(J - first)] = load(I, J);
    return;
  }
  int column[kRunsLoadedTogether], first[kRunsLoadedTogether], last[kRunsLoadedTogether];
  std::size_t offset[kRunsLoadedTogether + 1];
  offset[0] = 0;
  int lowest = INT_MAX, highest = INT_MIN;
  for (int s = 0; s < b.count; ++s) {
    const int k = b.k0 + s;
    column[s] = a.NDY(k);
    first[s] = a.NDYY(k, 1);
    last[s] = a.NDYY(k, 2);
    offset[s + 1] = offset[s] + run_length(a, k);
    if (offset[s + 1] == offset[s]) continue;
    lowest = std::min(lowest, first[s]);
    highest = std::max(highest, last[s]);
  }
  for (int J = lowest; J <= highest; ++J) {
    for (int s = 0; s < b.count; ++s) {
      if (J < first[s] || J > last[s]) continue;
      buffer[offset[s] + static_cast<std::size_t>(J - first[s])] = load(column[s], J);
    }
  }
}

// Hands the values of block `b` to use(I, J, value) in the column-run order.
template <class Use, class Value>
void use_block(const ModelArrays& a, const RunBlock& b, Use& use,
               const std::vector<Value>& buffer) {
  const Value* v = buffer.data();
  for (int k = b.k0; k < b.k0 + b.count; ++k) {
    const int I = a.NDY(k), last = a.NDYY(k, 2);
    for (int J = a.NDYY(k, 1); J <= last; ++J) use(I, J, *v++);
  }
}

}  // namespace in_order_detail

// What a scan keeps from one call to the next: the blocks of runs, made on the first call
// (they depend on the run lists, which stay as the set-up made them, and on the block size),
// and the buffers, so that a scan made every step allocates nothing after its first call.
template <class Value>
struct InOrderScratch {
  std::vector<in_order_detail::RunBlock> blocks;
  std::size_t blocks_cells = 0;
  std::vector<std::vector<Value>> buffers;
};

// load(I, J) gives a cell's value; it only reads, and the loads come row by row, not in the
// order of the runs, and on any of `threads` threads. use(I, J, value) then takes every
// visited cell's value in the column-run order, on the calling thread. `cells_together`
// bounds the cells of a block (tests set it small; 0 takes the default).
template <class Load, class Use, class Value>
void for_each_domain_cell_in_order(const RunControl& rc, const ModelArrays& a, int threads,
                                   Load&& load, Use&& use, std::size_t cells_together,
                                   InOrderScratch<Value>& scratch) {
  using namespace in_order_detail;
  static_assert(std::is_same_v<Value, std::decay_t<decltype(load(0, 0))>>);
  const std::size_t together =
      cells_together ? cells_together : threads <= 1 ? kCellsLoadedTogether : kCellsLoadedByThread;
  if (scratch.blocks.empty() || scratch.blocks_cells != together) {
    scratch.blocks = run_blocks(rc, a, together);
    scratch.blocks_cells = together;
  }
  const std::vector<RunBlock>& blocks = scratch.blocks;
  // Two buffers a loading thread: round r's blocks go into the buffers of parity r % 2.
  std::vector<std::vector<Value>>& buffers = scratch.buffers;
  const std::size_t buffer_count = threads <= 1 ? 1 : 2 * static_cast<std::size_t>(threads);
  if (buffers.size() < buffer_count) buffers.resize(buffer_count);
  if (threads <= 1) {
    for (const RunBlock& b : blocks) {
      load_block(a, b, load, buffers[0]);
      use_block(a, b, use, buffers[0]);
    }
    return;
  }
  const std::size_t count = blocks.size();
#pragma omp parallel num_threads(threads)
  {
    const int thread = omp_get_thread_num();
    const std::size_t loaders = static_cast<std::size_t>(omp_get_num_threads() - 1);
    if (loaders == 0) {
      for (const RunBlock& b : blocks) {
        load_block(a, b, load, buffers[0]);
        use_block(a, b, use, buffers[0]);
      }
    } else {
      // Round r: blocks r * loaders .. (r + 1) * loaders - 1, block r * loaders + l loaded by
      // thread l + 1 while thread 0 uses round r - 1.
      const std::size_t rounds = (count + loaders - 1) / loaders;
      for (std::size_t r = 0; r <= rounds; ++r) {
        if (thread == 0) {
          if (r > 0) {
            const std::size_t done = r - 1;
            for (std::size_t l = 0; l < loaders && done * loaders + l < count; ++l) {
              use_block(a, blocks[done * loaders + l], use, buffers[2 * l + done % 2]);
            }
          }
        } else if (r < rounds) {
          const std::size_t l = static_cast<std::size_t>(thread - 1);
          if (r * loaders + l < count) {
            load_block(a, blocks[r * loaders + l], load, buffers[2 * l + r % 2]);
          }
        }
#pragma omp barrier
      }
    }
  }
}

// The same without a scratch kept between calls.
template <class Load, class Use>
void for_each_domain_cell_in_order(const RunControl& rc, const ModelArrays& a, int threads,
                                   Load&& load, Use&& use, std::size_t cells_together = 0) {
  InOrderScratch<std::decay_t<decltype(load(0, 0))>> scratch;
  for_each_domain_cell_in_order(rc, a, threads, load, use, cells_together, scratch);
}

template <class Load, class Use>
void for_each_domain_cell_in_order(const Model& model, Load&& load, Use&& use) {
  for_each_domain_cell_in_order(model.rc, model.a, std::max(model.options.threads, 1), load,
                                use);
}

template <class Load, class Use, class Value>
void for_each_domain_cell_in_order(const Model& model, Load&& load, Use&& use,
                                   InOrderScratch<Value>& scratch) {
  for_each_domain_cell_in_order(model.rc, model.a, std::max(model.options.threads, 1), load,
                                use, 0, scratch);
}

}  // namespace sheetflow
