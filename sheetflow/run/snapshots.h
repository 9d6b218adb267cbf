// Snapshot files: the state of the grid at a chosen time, as one text file of matrices or
// as ten raster-form files named by replacing the first three characters of the name.
#pragma once

#include <string>

#include "sheetflow/model.h"

namespace sheetflow {

// The file name with characters 1-3 of the 20-character name replaced by `prefix`.
std::string prefixed_name(const std::string& name, const char* prefix);

// Flow direction in degrees, counter-clockwise from +x, -180 .. 180: the axis directions
// exactly, otherwise atan2(v, u) * 180 / pi.
double flow_direction(double u, double v);

// Writes snapshot k at time `t_sec` / `t_units`: opens its files (text form when
// output_mode is 0, raster form otherwise), updates the flood statistics, writes the
// snapshot and closes the files.
void write_snapshot(Model& model, int k, int t_sec, double t_units);

}  // namespace sheetflow
