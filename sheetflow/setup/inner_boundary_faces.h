// Marking the cell faces along a traced staircase with a segment's structure: which face a
// step runs along (doubled index), how the face structure code gathers the four kinds, and
// the level each kind takes from the ground beside the face.
#pragma once

#include "sheetflow/model.h"
#include "sheetflow/setup/inner_boundary_trace.h"

namespace sheetflow {

// The grid values that turn a step into a face.
struct FaceGrid {
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cell_dx = 0.0;
  double cell_dy = 0.0;
  int ncols = 0;
  int nrows = 0;
};

// A face in doubled index: (odd column, even row) is an x face, (even column, odd row) a y face.
struct Face {
  int column = 0;
  int row = 0;
  bool is_x_face = false;
};

// A segment's structure after its defaults: type 0 (coefficient only), 1 opening, 2 weir,
// 3 gate, 4 orifice; types above 4 change only the coefficient.
struct SegmentStructure {
  int type = 0;
  double coefficient = 0.0;
  double width = 0.0;
  double level = 0.0;
};

// The face the step from `a` to `b` runs along: a step along x marks the y face between the
// cells below and above it, a step along y the x face between the cells left and right of
// it. Indices are clamped to the half-cell arrays' faces.
Face face_of_step(Corner a, Corner b, const FaceGrid& grid);

// Face structure codes: 0 none, 1-4 one kind, 5-15 the sets of two, three and four kinds.
bool code_holds_kind(int code, int kind);
int code_with_kind(int code, int kind);

// Puts the segment's structure on one face: clamps a weir's coefficient (kept clamped in
// `structure` for the rest of the segment), sets the face coefficient, merges the kind into
// the face code with its width and level, and applies the kind's level rule.
void place_segment_structure(ModelArrays& a, Face face, SegmentStructure& structure);

}  // namespace sheetflow
