// Stations of the manhole or rainfall file (unit 1): rain gauges or point sources with their
// series, the position check of point sources and the nearest-station map of the cells.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// The cell index of a coordinate: truncation toward zero of (v - corner) / size + 1, held to
// the integer range so that a far-off value still gives a cell outside the grid.
int cell_index_of(double v, double corner, double size);

// Whether cell (I, J) lies in some row run of the grid.
bool in_row_runs(const ModelArrays& a, int ndx1, int I, int J);

// Sets cell_station of every column-run cell to the number of its nearest station (the
// earlier station on a tie).
void map_nearest_stations(Model& model);

}  // namespace sheetflow
