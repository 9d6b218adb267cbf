#include "sheetflow/setup/inner_boundary_trace.h"

namespace sheetflow {

double start_edge(double v, std::span<const double> centres, double cell_size) {
  const double half = cell_size / 2;
  double edge = v;
  for (const double centre : centres) {
    if (centre - half <= v && v < centre + half) {
      edge = centre - half;
      break;
    }
  }
  if (centres.empty()) return edge;
  if (v < centres.front()) edge = centres.front() - half;
  if (v >= centres.back()) edge = centres.back() + half;
  return edge;
}

namespace {

// The segment's line through both end points, evaluated left to right as written so that the
// rule tests compare the same values.
double line_y_at(const WallSegment& s, double x) {
  return s.Y1 + (s.Y2 - s.Y1) * (x - s.X1) / (s.X2 - s.X1);
}
double line_x_at(const WallSegment& s, double y) {
  return s.X1 + (s.X2 - s.X1) * (y - s.Y1) / (s.Y2 - s.Y1);
}

// The corners one step appends: none when no rule applies.
struct Step {
  int count = 0;
  Corner first, second;
};

Step next_step(const WallSegment& s, Corner c, double cell_dx, double cell_dy) {
  const bool east = s.X1 < s.X2;
  const bool up = s.Y1 < s.Y2;
  const bool down = s.Y2 < s.Y1;
  const double xc = c.x;
  const double yc = c.y;
  const double h = cell_dy / 2;
  const double w = cell_dx / 2;
  const double xn = east ? xc + cell_dx : xc - cell_dx;
  const double yq = line_y_at(s, xn);
  const double xu = line_x_at(s, yc + cell_dy);
  const double xd = line_x_at(s, yc - cell_dy);
  const double y_up = yc + cell_dy;
  const double y_down = yc - cell_dy;

  // a: the line leaves the cell row through the next vertical edge: go along x.
  if (yc - h <= yq && yq < yc + h) return {1, {xn, yc}, {}};
  // b, c: it crosses that edge half a cell or more lower or higher: along x, then a row.
  if (down && y_down <= yq && yq < yc - h) return {2, {xn, yc}, {xn, y_down}};
  if (up && yc + h <= yq && yq < y_up) return {2, {xn, yc}, {xn, y_up}};
  // d, e: going up, the line meets the next row's edge near xc (up only) or beyond xc + w
  // (up, then along x). The half-open ends mirror between east and west.
  if (up) {
    const bool d = east ? (xc - w < xu && xu <= xc + w) : (xc - w <= xu && xu < xc + w);
    if (d) return {1, {xc, y_up}, {}};
    const bool e = east ? (xc + w < xu && xu <= xn) : (xn <= xu && xu < xc - w);
    if (e) return {2, {xc, y_up}, {xn, y_up}};
  }
  // f, g: the same going down.
  if (down) {
    const bool f = east ? (xc - w <= xd && xd < xc + w) : (xc - w < xd && xd <= xc + w);
    if (f) return {1, {xc, y_down}, {}};
    const bool g = east ? (xc + w <= xd && xd < xn) : (xn < xd && xd <= xc - w);
    if (g) return {2, {xc, y_down}, {xn, y_down}};
  }
  return {};
}

bool reached_end(const WallSegment& s, Corner c) {
  const bool east = s.X1 < s.X2;
  const bool west = s.X2 < s.X1;
  const bool up = s.Y1 < s.Y2;
  const bool down = s.Y2 < s.Y1;
  return (up && c.y >= s.Y2) || (east && c.x >= s.X2) || (west && c.x <= s.X2) ||
         (down && c.y <= s.Y2);
}

}  // namespace

StaircaseTrace trace_staircase(const WallSegment& segment, Corner start, double cell_dx,
                               double cell_dy, int capacity) {
  StaircaseTrace trace;
  const auto limit = static_cast<std::size_t>(capacity < 1 ? 1 : capacity);
  trace.corners.reserve(limit);
  trace.corners.push_back(start);
  for (;;) {
    const Corner last = trace.corners.back();
    if (reached_end(segment, last)) {
      trace.end = TraceEnd::kReachedEnd;
      return trace;
    }
    if (trace.corners.size() >= limit) {
      trace.end = TraceEnd::kListFull;
      return trace;
    }
    const Step step = next_step(segment, last, cell_dx, cell_dy);
    if (step.count == 0) {
      trace.end = TraceEnd::kNoRuleApplies;
      return trace;
    }
    if (step.count == 2 && trace.corners.size() + 2 > limit) {
      trace.end = TraceEnd::kNoPlaceForStep;
      return trace;
    }
    trace.corners.push_back(step.first);
    if (step.count == 2) trace.corners.push_back(step.second);
  }
}

}  // namespace sheetflow
