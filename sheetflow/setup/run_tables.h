// The run-control tables after R9: snapshot times, output stations, file names from the
// file list, pumps and halving_time; the station files are opened with their header record.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Reads R10 to R15 (unit 20) and the snapshot and station names (unit 89), echoing them,
// converts station and pump coordinates to cells and checks them, closes both files and opens
// the station files. A station or pump outside every row run stops the run
// with code 3001.
void read_run_tables(Model& model);

// The cell (column or row index) holding coordinate `v` of an axis starting at `origin`:
// truncate(|v - origin| / cellsize) + 1.
int cell_index(double v, double origin, double cellsize);

// True when cell (I, J) lies on some row run.
bool on_row_run(const Model& model, int I, int J);

}  // namespace sheetflow
