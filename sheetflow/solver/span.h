// A span of cells of one line of the cell arrays.
#pragma once

namespace sheetflow::solver_detail {

// Cells first .. last of a line; from > to for none.
struct Span {
  int from = 0, to = -1;
};

}  // namespace sheetflow::solver_detail
