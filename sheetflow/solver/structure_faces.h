// A face that carries structures: its velocity is the sum over the kinds in its code of
// each formula's discharge per depth divided by the face width.
#pragma once

#include <cmath>

#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

struct StructureFace {
  int fi = 0, fj = 0;           // doubled index of the face
  int i1 = 0, j1 = 0;           // first cell: positive discharge leaves it
  int i2 = 0, j2 = 0;           // second cell
  bool x_face = true;           // x faces are cell_dy wide, y faces cell_dx
  double roughness = 0.0;       // Manning n of the opening formula's friction factor
  double overflow_crest = 0.0;  // gate overflow crest
  double overflow_width = 0.0;  // gate overflow width
};

// Velocity through the face from the stages of its two cells. Raises face level 1 to the
// mean ground of the two cells before the opening formula uses it.
double structure_velocity(SweepContext& c, const StructureFace& face);

// An outer face only lets water leave the model: on the negative side (west, south) only
// negative velocities, on the positive side (east, north) only positive ones, and none
// from a dry inside cell.
double keep_outflow(double v, bool positive_side, double h_inside, double minimum_depth);

}  // namespace sheetflow::solver_detail
