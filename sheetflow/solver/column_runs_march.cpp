// The y march over the column runs, a block of adjacent runs row by row.
#include <algorithm>
#include <array>
#include <cstdint>

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/run_march.h"
#include "sheetflow/solver/run_steps.h"
#include "sheetflow/solver/sweep_march.h"

namespace sheetflow::solver_detail {
namespace {

// Asks the cache for the values of columns i0 .. i1 on line j of `g`, when the line exists.
template <class T>
void prefetch_line(const Grid2<T>& g, int i0, int i1, int j) {
  if (j > g.hi2()) return;
  constexpr std::uintptr_t kLine = 64;
  const auto first = reinterpret_cast<std::uintptr_t>(&g(i0, j)) & ~(kLine - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(&g(i1, j) + 1);
  for (std::uintptr_t line = first; line < end; line += kLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(line));
  }
}

// Rows ahead of the y march whose values are fetched before the march reaches them: the
// rows of a block lie a whole grid row apart, a stride the hardware does not foresee.
constexpr int kPrefetchRows = 2;

// Fetches what the cells of columns NDY(k0) .. NDY(k1) read on row j + kPrefetchRows: their
// cell values and the slots of their west, east and north faces (the south faces are the
// north faces of the row before).
void prefetch_column_block_row(const SweepContext& c, int j, int k0, int k1) {
  int i0 = c.NDY(k0), i1 = i0;
  for (int k = k0 + 1; k <= k1; ++k) {
    i0 = std::min(i0, c.NDY(k));
    i1 = std::max(i1, c.NDY(k));
  }
  if (i1 - i0 >= 2 * kColumnBlock) return;  // scattered runs: nothing shared to fetch
  const int ahead = j + kPrefetchRows;
  const std::array<const Grid2<double>*, 5> cell_values{&c.Z, &c.xman, &c.r, &c.depth_after_sweep,
                                                        &c.D};
  for (const Grid2<double>* g : cell_values) {
    prefetch_line(*g, i0, i1, ahead);
  }
  prefetch_line(c.ws.open, i0, i1, ahead);
  prefetch_line(c.ws.first_break, i0, i1, ahead);
  // Face (2I+1, 2J) or (2I, 2J+1) has slot (I, J): x faces of the columns fill slots
  // i0-1 .. i1, y faces slots i0 .. i1.
  prefetch_line(c.U.slots(), i0 - 1, i1, ahead);
  prefetch_line(c.face_code.x.slots(), i0 - 1, i1, ahead);
  prefetch_line(c.V.slots(), i0, i1, ahead);
  prefetch_line(c.face_code.y.slots(), i0, i1, ahead);
}

}  // namespace

void march_column_run(SweepContext& c, int k) {
  march_run<SweepAxis::y>(c, c.NDY(k), c.NDYY(k, 1), c.NDYY(k, 2), c.ws.column_run_plain(k) != 0);
}

template <>
void march_runs<SweepAxis::y>(SweepContext& c) {
  if (!c.ws.runs_independent) {
    // Runs that may depend on each other march one after the other, in list order.
    for (int k = 1; k <= c.NDY1; ++k) march_column_run(c, k);
    return;
  }
  // Per slot of the block: the run's carry, column, rows and whether all its cells are plain,
  // the latter read once per block.
  struct RunOfSlot {
    MarchCarry carry;
    int column = 0, first = 0, last = 0;
    int from = 0;  // the first cell the sweep visits
    bool plain = false;
  };
  std::array<RunOfSlot, kColumnBlock> runs;
  int block_start = 0;
  // Whether the block's runs stand side by side in adjacent columns, over the same rows, with
  // every cell plain: its rows are then marched a whole row at a time.
  bool by_rows = false;
  visit_column_blocks<1>(
      c.NDY1, [&](int k) { return column_run_visit(c, k).from; },
      [&](int k) { return column_run_visit(c, k).to; },
      [&](int, int j, int slot) {
        RunOfSlot& run = runs[slot];
        if (j == run.from) run.carry = MarchCarry{};
        if (run.plain) {
          march_plain_cell<SweepAxis::y>(c, c.index(run.column, j), j == run.last, run.carry);
        } else {
          march_pair<SweepAxis::y>(c, {run.column, j}, j, run.first, run.last, run.carry);
        }
      },
      [&](int j, int k0, int k1) {
        if (k0 != block_start) {
          block_start = k0;
          by_rows = c.ws.batched_paths;
          for (int k = k0; k <= k1; ++k) {
            RunOfSlot& run = runs[k - k0];
            run.column = c.NDY(k);
            run.first = c.NDYY(k, 1);
            run.last = c.NDYY(k, 2);
            run.from = column_run_visit(c, k).from;
            run.plain = c.ws.column_run_plain(k) != 0;
            by_rows = by_rows && run.plain && run.column == runs[0].column + (k - k0) &&
                      run.first == runs[0].first && run.last == runs[0].last;
          }
        }
        prefetch_column_block_row(c, j, k0, k1);
        if (!by_rows) return false;
        if (j == runs[0].last) {
          // The last cells, whose faces ahead are outer faces, one at a time; the rows before
          // handed nothing on.
          for (int k = k0; k <= k1; ++k) runs[k - k0].carry = MarchCarry{};
          return false;
        }
        march_plain_block_step<SweepAxis::y>(c, c.index(runs[0].column, j), k1 - k0 + 1);
        return true;
      });
}

}  // namespace sheetflow::solver_detail
