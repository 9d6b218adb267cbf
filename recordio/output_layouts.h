// The layouts of the records sheetflow writes that floodreport reads back: kept here once, so
// that the writer and the reader cannot drift apart. floodreport reads this file itself
// (recordio/record_layouts.py): each layout stays on one line of the form
//   inline constexpr LayoutLiteral name = "(layout)";
#pragma once

#include "recordio/recordio.h"

namespace recordio::output_layouts {

// The volume balance: report time, inflow, stored, outflow and pumped volume.
inline constexpr LayoutLiteral volume_balance = "(F8.3, 4F15.2)";
// A station file: its header record, then report time, ground level and water level.
inline constexpr LayoutLiteral station_header = "(A28)";
inline constexpr LayoutLiteral station_record = "(F8.3, 2F10.5)";
// The size record of the end-of-run text grids and the snapshot matrices: ncols, nrows and
// the cell sides.
inline constexpr LayoutLiteral matrix_header = "(1X, 2I7, 2F10.3)";

}  // namespace recordio::output_layouts
