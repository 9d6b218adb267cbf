// Time-series forcing of one step: dike values, lateral inflow from rain or point sources,
// pumps and the running volumes.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

void apply_forcing(Model& model);

}  // namespace sheetflow
