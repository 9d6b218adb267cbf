// What the march of one cell hands on to the next cell of its run.
#pragma once

namespace sheetflow::solver_detail {

// Fluxes one cell of the march hands to the next: those through the faces the two share in
// their flux sums (the face between them, and the faces across the march of the next cell,
// which the pair work computes). Valid only while no velocity of those faces has changed.
struct MarchCarry {
  bool valid = false;
  double back = 0.0, low = 0.0, high = 0.0;
  // The face depths of the same faces.
  double back_depth = 0.0, low_depth = 0.0, high_depth = 0.0;
};

}  // namespace sheetflow::solver_detail
