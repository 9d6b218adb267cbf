// The two explicit sweeps of a time step: along the rows (x) and along the columns (y).
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Advances depths and x-face flows along every row run for step model.driver.step.
void sweep_x(Model& model);
// Advances depths and y-face flows along every column run for step model.driver.step.
void sweep_y(Model& model);

}  // namespace sheetflow
