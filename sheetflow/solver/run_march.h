// The march of one run, cell by cell, and of one step of a block of plain runs side by side.
#pragma once

#include "sheetflow/solver/cell_march.h"
#include "sheetflow/solver/plain_block_march.h"

namespace sheetflow::solver_detail {

// Marches the cells first .. last of a run on `line` (its row in the x sweep, its column in
// the y sweep) that the sweep visits, by the plain path throughout when every cell of the run
// is plain.
template <SweepAxis A>
void march_run(SweepContext& c, int line, int first, int last, bool plain) {
  const Span visit =
      A == SweepAxis::x ? c.row_visit(line, first, last) : c.column_visit(line, first, last);
  MarchCarry carry;
  if (plain) {
    const std::ptrdiff_t step = c.step<Axis<A>::forward>();
    std::ptrdiff_t n = A == SweepAxis::x ? c.index(visit.from, line) : c.index(line, visit.from);
    for (int s = visit.from; s <= visit.to; ++s, n += step) {
      march_plain_cell<A>(c, n, s == last, carry);
    }
    return;
  }
  for (int s = visit.from; s <= visit.to; ++s) {
    const Cell L = A == SweepAxis::x ? Cell{s, line} : Cell{line, s};
    march_pair<A>(c, L, s, first, last, carry);
  }
}

// The march over the `count` plain cells from n0 that a block of runs side by side reaches at
// one step, one cell per run and none the last of its run (see plain_block_march.h). Built for
// the y march only: the x march takes its steps in a row (march_plain_row_block).
template <SweepAxis A>
void march_plain_block_step(SweepContext& c, std::ptrdiff_t n0, int count);
template <>
void march_plain_block_step<SweepAxis::y>(SweepContext& c, std::ptrdiff_t n0, int count);

// The x march of `count` row runs side by side in adjacent rows from cell n0 on, `steps`
// columns of them one after the other, each step handing its values on to the next.
void march_plain_row_block(SweepContext& c, std::ptrdiff_t n0, int count, int steps);

}  // namespace sheetflow::solver_detail
