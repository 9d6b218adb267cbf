// Wall segments of the inner-boundary file (unit 34): each segment is read, checked against
// the grid's extent, traced as a staircase of cell edges and placed on those faces.
#include <charconv>
#include <string>
#include <vector>

#include "recordio/fields.h"
#include "recordio/free_form.h"
#include "recordio/message_text.h"
#include "recordio/input_layouts.h"
#include "recordio/recordio.h"
#include "sheetflow/setup/inner_boundary_faces.h"
#include "sheetflow/setup/inner_boundary_texts.h"
#include "sheetflow/setup/inner_boundary_trace.h"
#include "sheetflow/setup/setup_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

constexpr int kStopSegmentOutside = 3000;
// The single-precision number nearest 0.4, spelled out as a double; shortening it to 0.4 would
// slightly change the coefficient stored on the faces.
constexpr double kDefaultCoefficient = 0.4000000059604645;

namespace texts = inner_boundary_texts;

// Degrees of longitude and latitude to model metres.
double longitude_to_x(double longitude) { return (longitude - 121.0) * 101940.0 + 250000.0; }
// Both axes scale linearly from longitude 121, latitude 23.25, which maps to (250000, 2572000).
// Longitude 121.5 gives x = 0.5 * 101940 + 250000 = 300970, and latitude 23.5 gives y = 0.25 *
// 110520 + 2572000 = 2599630.
double latitude_to_y(double latitude) { return (latitude - 23.25) * 110520.0 + 2572000.0; }

// Stops the run when `v` lies outside [lower, upper], naming the coordinate on the console
// (Big5) and, in the stop's explanation, the segment's record and the grid's extent.
void check_inside(double v, double lower, double upper, const char* message, const char* name,
                  const std::string& where) {
  // The four Big5 texts that check_extent passes are exactly 28 bytes long, so a longer text needs
  // a wider field here.
  static const recordio::Layout kMessage("(A28)");
  // Both bounds count as inside. A NaN fails both comparisons and so stops the run as well.
  if (v >= lower && v <= upper) return;
  recordio::write_free(recordio::kConsole, v, upper, lower);
  recordio::write(recordio::kConsole, kMessage, message);
  throw recordio::StopRun(
      kStopSegmentOutside,
      "the wall segment of " + where + " has " + name + " = " + std::to_string(v) +
          ", outside the grid's " + std::to_string(lower) + " to " + std::to_string(upper) +
          "; check the segment's end coordinates (and coordinate_switch, record R5)");
}

// Needs the segment in model metres and the cell centres already filled. The grid's outer edges
// lie half a cell beyond the first and last centres: with cell_dx 40 and centres from 20 to 380, x
// may run from 0 to 400. The first coordinate outside throws, in the order X1, X2, Y1, Y2, so
// later ones go unreported.
void check_extent(const Model& model, const WallSegment& s, const std::string& where) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double x_lower = a.x(1, 1) - rc.cell_dx / 2;
  const double x_upper = a.x(rc.ncols, 1) + rc.cell_dx / 2;
  const double y_lower = a.y(1, 1) - rc.cell_dy / 2;
  const double y_upper = a.y(1, rc.nrows) + rc.cell_dy / 2;
  check_inside(s.X1, x_lower, x_upper, texts::kX1Outside, "X1", where);
  check_inside(s.X2, x_lower, x_upper, texts::kX2Outside, "X2", where);
  check_inside(s.Y1, y_lower, y_upper, texts::kY1Outside, "Y1", where);
  check_inside(s.Y2, y_lower, y_upper, texts::kY2Outside, "Y2", where);
}

// Replaces values that cannot be used: with cell_dx 40, a width of 0 or 55 becomes 40, while 12
// stays. A negative type becomes 0, for which place_segment_structure sets the coefficient and
// nothing else; types above 4 pass through unchanged.
SegmentStructure structure_with_defaults(int type, double coefficient, double width,
                                         double level, double cell_dx) {
  SegmentStructure s{type, coefficient, width, level};
  if (s.coefficient <= 0.0) s.coefficient = kDefaultCoefficient;
  if (s.width <= 0.0 || s.width > cell_dx) s.width = cell_dx;
  if (s.type < 0) s.type = 0;
  return s;
}

// The start corner: the cell edges at or below the start point along each axis.
Corner start_corner(const Model& model, const WallSegment& s) {
  const RunControl& rc = model.rc;
  std::vector<double> column_centres(static_cast<std::size_t>(rc.ncols));
  // Column centres come from row 1 and row centres from column 1, which relies on the centres
  // lining up across the grid. They are copied because start_edge takes a contiguous span, in cell
  // order.
  for (int I = 1; I <= rc.ncols; ++I) column_centres[static_cast<std::size_t>(I - 1)] = model.a.x(I, 1);
  std::vector<double> row_centres(static_cast<std::size_t>(rc.nrows));
  for (int J = 1; J <= rc.nrows; ++J) row_centres[static_cast<std::size_t>(J - 1)] = model.a.y(1, J);
  return {start_edge(s.X1, column_centres, rc.cell_dx), start_edge(s.Y1, row_centres, rc.cell_dy)};
}

// Each pair of neighbouring corners is one step and marks one face, so a trace that holds just its
// start corner places nothing.
void place_trace(Model& model, const StaircaseTrace& trace, SegmentStructure& structure) {
  static const recordio::Layout kFaceRecord("(3I8, 2F16.2)");
  const RunControl& rc = model.rc;
  const FaceGrid grid{rc.xllcorner, rc.yllcorner, rc.cell_dx, rc.cell_dy, rc.ncols, rc.nrows};
  for (std::size_t k = 1; k < trace.corners.size(); ++k) {
    const Corner a = trace.corners[k - 1];
    const Corner b = trace.corners[k];
    recordio::write_free(recordio::kConsole, texts::kPlacingFace);
    // With 40 m cells and the lower-left corner at (0, 0), the step (40, 80) to (80, 80) gives
    // column 2 * trunc((60 + 20) / 40) = 4 and row 2 * trunc(80 / 40) + 1 = 5: the y face between
    // cells (2, 2) and (2, 3).
    const Face face = face_of_step(a, b, grid);
    recordio::write(kCheckUnit, kFaceRecord, structure.type, face.column, face.row, a.x, a.y);
    place_segment_structure(model.a, face, structure);
  }
}

// Refuses a value read from the inner-boundary file that its echo in the check file (the
// same field as read) could only show as asterisks: a number written with an exponent.
void check_echo_fits(const char* name, double value, int width, int decimals) {
  // An F8.2 field has room for 99999.99 at most, so an input of 1E5 is refused.
  if (recordio::fits_fixed(width, decimals, value)) return;
  char text[64];
  // to_chars writes no terminating null, so the message text is built from the range up to
  // result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, value);
  throw recordio::FatalError(
      recordio::record_place(kInnerBoundaryUnit, recordio::record_number(kInnerBoundaryUnit)) +
      ": " + name + " " + recordio::quote_input(std::string(text, result.ptr)) +
      " is outside the " + recordio::fixed_range(width, decimals) + " that its field (F" +
      std::to_string(width) + "." + std::to_string(decimals) + ") holds");
}

void read_segment(Model& model) {
  static const recordio::Layout kEnds(recordio::input_layouts::segment_ends);
  static const recordio::Layout kParameters(recordio::input_layouts::segment_structure);
  static const recordio::Layout kEmpty("()");
  static const recordio::Layout kStart("(A12, 2F16.2)");
  const RunControl& rc = model.rc;

  std::string tag(2, ' ');
  WallSegment s;
  int type = 0;
  double coefficient = 0.0, width = 0.0, level = 0.0;
  recordio::read(kInnerBoundaryUnit, kEnds, tag, s.X1, s.Y1, s.X2, s.Y2);
  // Built before the parameter record is read, so that a refusal by check_extent names the record
  // holding the end coordinates.
  const std::string where = recordio::unit_name(kInnerBoundaryUnit) + " record " +
                            std::to_string(recordio::record_number(kInnerBoundaryUnit));
  // The widths and decimals passed to these checks have to stay in step with the two input
  // layouts, since the echo is written with those same layouts.
  check_echo_fits("X1", s.X1, 14, 2);
  check_echo_fits("Y1", s.Y1, 16, 2);
  check_echo_fits("X2", s.X2, 16, 2);
  check_echo_fits("Y2", s.Y2, 16, 2);
  recordio::write(kCheckUnit, kEmpty);
  recordio::write(kCheckUnit, kEnds, tag, s.X1, s.Y1, s.X2, s.Y2);
  recordio::read(kInnerBoundaryUnit, kParameters, tag, type, coefficient, width, level);
  check_echo_fits("the coefficient", coefficient, 8, 2);
  check_echo_fits("the width", width, 8, 2);
  check_echo_fits("the level", level, 8, 2);
  recordio::write(kCheckUnit, kParameters, tag, type, coefficient, width, level);

  // Converted after the echo, so the check file shows the degrees as read, while the extent check
  // and the trace work in metres.
  if (rc.coordinate_switch == 0) {
    s.X1 = longitude_to_x(s.X1);
    s.Y1 = latitude_to_y(s.Y1);
    s.X2 = longitude_to_x(s.X2);
    s.Y2 = latitude_to_y(s.Y2);
  }
  check_extent(model, s, where);
  recordio::write_free(recordio::kConsole, texts::kReadingSegment);

  // A segment along a grid line still needs a direction on both axes.
  if (s.X1 == s.X2) s.X2 = s.X1 + 1.0;
  // The trace divides by X2 - X1 and by Y2 - Y1, so neither may be zero. The shift comes after the
  // extent check, so the added metre cannot get a segment on the grid's edge refused.
  if (s.Y1 == s.Y2) s.Y2 = s.Y1 + 1.0;
  SegmentStructure structure = structure_with_defaults(type, coefficient, width, level, rc.cell_dx);

  const Corner start = start_corner(model, s);
  recordio::write(kCheckUnit, kStart, std::string(texts::kSegmentStart), start.x, start.y);
  const StaircaseTrace trace =
      trace_staircase(s, start, rc.cell_dx, rc.cell_dy, rc.ncols + rc.nrows);
  // A full list is reported but does not stop the run: the corners traced so far are still placed
  // below.
  if (trace.end == TraceEnd::kListFull) {
    recordio::write_free(recordio::kConsole, texts::kTraceDiverges);
    recordio::write_free(kCheckUnit, texts::kTraceDiverges);
  }
  place_trace(model, trace, structure);
}

}  // namespace

// The two leading records are skipped and the unit is closed even when the switch is 0. Each
// segment takes two records, so inner_boundary_count must not exceed the pairs that follow.
void read_inner_boundary(Model& model) {
  recordio::skip_records(kInnerBoundaryUnit, 2);
  if (model.rc.inner_boundary_switch != 0) {
    for (int k = 1; k <= model.rc.inner_boundary_count; ++k) read_segment(model);
  }
  recordio::close(kInnerBoundaryUnit);
}

}  // namespace sheetflow
