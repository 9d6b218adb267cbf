// Per-cell flood statistics, updated at every snapshot: peak depth, flood duration and the
// time at which the flood front reached the cell.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Updates the statistics of every real cell at the snapshot time `t_sec` (whole seconds)
// and `t_units` (time units). A cell's wet_state goes dry (0) -> flooded (1) when its depth
// reaches wet_threshold, then -> ended (2) at the first later snapshot below the threshold or
// at or after the end time; the ended span is added to flood_duration in days and the cell
// is dry again. front_time takes t_units while the cell holds at most 1 % of the depth at
// any dike cell.
void update_flood_statistics(Model& model, int t_sec, double t_units);

}  // namespace sheetflow
