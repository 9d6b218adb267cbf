// Open outer boundaries: which ends of the row and column runs let water leave the grid,
// marked on the faces beyond the run ends, and the maps of face codes in the check file.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// The sides a boundary_code opens: 1 north, 2 west, 3 south, 4 east, 5-15 the sets
// {N,W} {N,S} {N,E} {W,S} {W,E} {S,E} {N,W,S} {N,W,E} {N,S,E} {W,S,E} {N,W,S,E}; others none.
struct OpenSides {
  bool north = false;
  bool west = false;
  bool south = false;
  bool east = false;
};
OpenSides open_sides(int boundary_code);

// Marks the open ends of every run (for a boundary_code of 1 .. 15), writes the "u direction"
// and "v direction" maps to the check file and the completion line to the console.
void place_outer_boundaries(Model& model);

}  // namespace sheetflow
