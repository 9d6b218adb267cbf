// The end-of-run grids: peak depth, TMAXI and flood-front time on units 80, 85 and 90, as
// text matrices (output_mode 0) or rasters (output_mode 1).
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

void write_end_of_run_grids(Model& model);

}  // namespace sheetflow
