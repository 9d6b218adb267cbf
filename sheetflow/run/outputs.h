// Per-step outputs: snapshots with the flood statistics, volume balance, station records.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

void write_step_outputs(Model& model);

}  // namespace sheetflow
