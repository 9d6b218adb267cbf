// The set-up: reads every input after the headers into the model, in a fixed order.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

void run_setup(Model& model);

}  // namespace sheetflow
