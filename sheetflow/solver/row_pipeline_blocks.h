// The blocks of column runs that the y sweep by rows marches a row at a time, and what each
// of their runs hands from one row to the next. They live in the sweep tables, made once per
// run, so that the time loop allocates nothing; each sweep fills them in again.
#pragma once

#include "sheetflow/solver/column_blocks.h"
#include "sheetflow/solver/march_carry.h"
#include "sheetflow/solver/span.h"

namespace sheetflow::solver_detail {

// A column run of a block: where it lies, which cells the sweep visits, and what its march
// hands from one row to the next.
struct ColumnBlockRun {
  MarchCarry carry;
  int column = 0, first = 0, last = 0;
  Span visit;
  bool plain = false;
};

// A block of kColumnBlock column runs (or fewer at the end of the list), marched a row at a
// time: a whole row of the block together when its runs stand side by side over the same
// rows with every cell plain, otherwise run by run.
struct ColumnBlock {
  int count = 0;
  int lowest = 0, highest = -1;  // rows any of its runs visits
  bool by_rows = false;
  ColumnBlockRun runs[kColumnBlock];
};

// Blocks the y sweep by rows needs for `runs` column runs on `bands` threads: one per
// kColumnBlock runs, and one more for each band that ends inside a block.
inline int column_block_slots(int runs, int bands) {
  return runs > 0 ? (runs + kColumnBlock - 1) / kColumnBlock + bands - 1 : 0;
}

// Bands the tables' blocks are made for; more threads than this take the y sweep phase by
// phase.
inline constexpr int kBandsOfColumnBlocks = 64;

}  // namespace sheetflow::solver_detail
