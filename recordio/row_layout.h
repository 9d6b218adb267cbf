// Layouts of grid-row records whose one repeated field holds a whole row. The file formats
// give these rows a repeat count of 2500; a wider grid (large models) gets a repeat count of
// its own width, so that every row stays one record however long.
#pragma once

#include <string_view>

#include "recordio/recordio.h"

namespace recordio {

// The repeat count a row record of `values` values uses: the fixed 2500, or `values` when
// the row is wider.
int row_repeat_count(int values);

// Parses `text` with its "{}" replaced by row_repeat_count(values): row_layout("(A2, {}F8.0)",
// 3000) is the layout "(A2, 3000F8.0)"; for 2500 values or fewer it is "(A2, 2500F8.0)".
Layout row_layout(std::string_view text, int values);

}  // namespace recordio
