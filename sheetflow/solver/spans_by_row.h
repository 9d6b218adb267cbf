// Spans of cells listed row by row, for the traversals that take a sweep a row at a time.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sheetflow/solver/span.h"

namespace sheetflow::solver_detail {

struct SpansByRow {
  int first_row = 0;
  // Where the spans of row first_row + r begin in `spans`, and one more entry at the end.
  std::vector<int> start;
  std::vector<Span> spans;

  // The spans of row j, in increasing column; none for a row outside the table.
  std::span<const Span> row(int j) const {
    const int r = j - first_row;
    if (r < 0 || r + 1 >= static_cast<int>(start.size())) return {};
    const auto from = static_cast<std::size_t>(start[static_cast<std::size_t>(r)]);
    const auto to = static_cast<std::size_t>(start[static_cast<std::size_t>(r) + 1]);
    return std::span<const Span>(spans).subspan(from, to - from);
  }
};

}  // namespace sheetflow::solver_detail
