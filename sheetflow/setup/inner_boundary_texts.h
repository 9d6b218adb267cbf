// Console and check-file texts of the wall-segment placement (Big5 bytes).
#pragma once

namespace sheetflow::inner_boundary_texts {

// "Reading the grid-boundary control condition", once per segment.
inline constexpr const char* kReadingSegment =
    "\xc5\xaa\xa4J\xba\xf4\xae\xe6\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xb1\xf8\xa5\xf3";
// "Writing the grid-boundary control condition", once per placed face.
inline constexpr const char* kPlacingFace =
    "\xbf\xe9\xa5X\xba\xf4\xae\xe6\xc3\xe4\xac\xc9\xb1\xb1\xa8\xee\xb1\xf8\xa5\xf3";
// "Segment start X,Y=" before the start corner.
inline constexpr const char* kSegmentStart = "\xbdu\xacq\xb0_\xc2IX,Y=";
// End points outside the grid: start or end, X or Y, "check again!".
inline constexpr const char* kX1Outside =
    " X\xaey\xbc\xd0\xb0_\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
    "d!";
inline constexpr const char* kX2Outside =
    " X\xaey\xbc\xd0\xb2\xd7\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
    "d!";
inline constexpr const char* kY1Outside =
    " Y\xaey\xbc\xd0\xb0_\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
    "d!";
inline constexpr const char* kY2Outside =
    " Y\xaey\xbc\xd0\xb2\xd7\xc2I\xb6W\xa5X\xc3\xe4\xac\xc9,\xad\xab\xb7s\xc0\xcb\xac"
    "d!";
// A full corner list (the misspelling is the program's own text).
inline constexpr const char* kTraceDiverges = "inetrpolation maybe diverse";

}  // namespace sheetflow::inner_boundary_texts
