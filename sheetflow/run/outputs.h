// Per-step outputs: snapshots with the flood statistics, volume balance, station records.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

void write_step_outputs(Model& model);

// True when the current step writes a snapshot (which holds the rain totals).
bool snapshot_due(const Model& model);

// True when `time` (s) is a whole multiple of `interval`: a step that ends then writes a
// volume-balance line.
bool is_report_time(double time, double interval);

}  // namespace sheetflow
