// The layouts of the input records that one program of the suite reads and another writes
// (floodcase writes every input file of gridprep, dikeprep and sheetflow; gridprep writes the
// grid file that sheetflow and floodreport read): kept here once, so that the readers and the
// writers cannot drift apart. floodcase and floodreport read this file themselves
// (recordio/record_layouts.py): each layout stays on one line of the form
//   inline constexpr LayoutLiteral name = "(layout)";
#pragma once

#include "recordio/recordio.h"

namespace recordio::input_layouts {

// A file name: lines of "2-d.dat", the file list, gridprep.dat, dikeprep.txt, the dike list.
inline constexpr LayoutLiteral file_name = "(A20)";
// Title lines of the run-control, inner-boundary, dike and station files.
inline constexpr LayoutLiteral title = "(A80)";
// The count record of the inner-boundary, dike and station files, after its label line.
inline constexpr LayoutLiteral count_header = "(/, A2, I6)";

// The two label lines before a table of the run-control file or a list of the grid file.
inline constexpr LayoutLiteral two_label_lines = "(/, 1X)";

// Run-control file, R1 .. R9 each after a label line, R10 .. R15 each after two lines.
inline constexpr LayoutLiteral run_control_R1 = "(/, A2, I6, 3I8)";
inline constexpr LayoutLiteral run_control_R2 = "(/, A2, F6.3, 9F8.3)";
inline constexpr LayoutLiteral run_control_R3 = "(/, A2, I6, 9I8)";
inline constexpr LayoutLiteral run_control_R4 = "(/, A2, F6.2, 9F8.4)";
inline constexpr LayoutLiteral run_control_R5 = "(/, A2, I6, 9I8)";
inline constexpr LayoutLiteral run_control_R6 = "(/, A2, F6.4, I8, 4F8.2)";
inline constexpr LayoutLiteral run_control_R7 = "(/, A2, I6, 4I8)";
inline constexpr LayoutLiteral run_control_R8 = "(/, A2, I6, 2I8, 2F8.2)";
inline constexpr LayoutLiteral run_control_R9 = "(/, A2, F6.2, 6F8.3)";
inline constexpr LayoutLiteral run_control_R10 = "(A2, (T3, F6.0, 9F8.0))";
inline constexpr LayoutLiteral run_control_R11 = "(A2, (T3, I6, I8, 2F14.4, F8.3))";
inline constexpr LayoutLiteral run_control_R12 = "(A2, (T3, I6, I8, 2F14.4))";
inline constexpr LayoutLiteral run_control_R13 = "(A2, (T3, F6.2, 3F8.3))";
inline constexpr LayoutLiteral run_control_R14 = "(A2, (T3, F6.2, 9F8.3))";
inline constexpr LayoutLiteral run_control_R15 = "(A2, F6.2)";

// The grid file as it is read: its header records, each after a label line (the cell size as
// one side or as two, by the grid variant), then the lists of runs, each after two label
// lines. gridprep writes the lists with the same layouts.
inline constexpr LayoutLiteral grid_size = "(/, A2, I6, 2I8)";
inline constexpr LayoutLiteral grid_cell_size = "(/, A2, F6.2, I8)";
inline constexpr LayoutLiteral grid_cell_sides = "(/, A2, F6.2, 2F8.2)";
inline constexpr LayoutLiteral grid_run_extents = "(/, A2, I6, 6I8)";
inline constexpr LayoutLiteral grid_run_counts = "(/, A2, I6, 3I8)";
inline constexpr LayoutLiteral grid_corner = "(/, A2, F14.2, F16.2)";
inline constexpr LayoutLiteral grid_run_list = "(A2, (T3, I6, 9I8))";
inline constexpr LayoutLiteral grid_run_pairs = "(A2, (T3, I6, I8))";

// Inner-boundary file: per segment its ends, then its structure.
inline constexpr LayoutLiteral segment_ends = "(A2, F14.2, 3F16.2)";
inline constexpr LayoutLiteral segment_structure = "(A2, I6, 9F8.2)";

// Manhole or rainfall file: a station by cell or by coordinates, then its series.
inline constexpr LayoutLiteral station_by_cell = "(A2, I6, 2I8, F8.2)";
inline constexpr LayoutLiteral station_by_coordinates = "(A2, I6, F16.3, F16.3, F8.2)";
inline constexpr LayoutLiteral station_series = "(A2, (T3, F6.2, 9F8.2))";

// gridprep's parameter file: counts, elevation classes, area values.
inline constexpr LayoutLiteral parameter_count = "(A2, I6)";
inline constexpr LayoutLiteral parameter_class = "(A2, F6.2, F8.3)";
inline constexpr LayoutLiteral parameter_area_value = "(A2, F6.2)";
// gridprep's console answer: the model cell size.
inline constexpr LayoutLiteral cell_size_reply = "(F8.2)";

}  // namespace recordio::input_layouts
