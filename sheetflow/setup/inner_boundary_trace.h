// The staircase of cell edges that follows a wall segment: its start corner and the trace of
// corners from there to the segment's end. Pure geometry, no I/O, so that every rule can be
// checked on a small hand-made grid.
#pragma once

#include <span>
#include <vector>

namespace sheetflow {

struct Corner {
  double x = 0.0;
  double y = 0.0;
};

// A segment in model coordinates, after the degenerate ends have been moved apart.
struct WallSegment {
  double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
};

// How a trace ended.
enum class TraceEnd {
  kReachedEnd,      // the last corner passed the segment's end in x or in y
  kListFull,        // the list holds its capacity of corners ("inetrpolation maybe diverse")
  kNoPlaceForStep,  // a two-corner step with one place left: ended silently
  kNoRuleApplies,   // a corner from which no rule makes progress: ended silently
};

struct StaircaseTrace {
  std::vector<Corner> corners;  // the start corner first
  TraceEnd end = TraceEnd::kReachedEnd;
};

// The cell edge at or below `v` along one axis: the lower edge of the first cell whose span
// [centre - half, centre + half) holds v, the lower edge of the first cell when v lies below
// its centre, the upper edge of the last cell when v is at or beyond its centre, and v itself
// where no span holds it (centres rounded in the grid file can leave gaps). Applied in that
// order, the last that holds wins. `centres` runs over the cells in order (one column or row).
double start_edge(double v, std::span<const double> centres, double cell_size);

// Corners of the staircase from `start` along `segment`, at most `capacity` of them
// (capacity >= 1). Each step moves one cell size in x or in y, or both as an L of two corners.
StaircaseTrace trace_staircase(const WallSegment& segment, Corner start, double cell_dx,
                               double cell_dy, int capacity);

}  // namespace sheetflow
