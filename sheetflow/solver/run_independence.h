// Whether the runs of a grid may be marched in parallel: rows (and columns) of a grid whose run
// lists describe its valid cells exactly share no face that one run writes and another reads.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow::solver_detail {

// True when the run lists are those of one set of valid cells: every row run and every column
// run inside the grid and maximal, no cell in two runs of a direction, the row runs and the
// column runs covering the same cells, and the interior-face lists matching the runs. A
// neighbour across a run is then never in a run itself, so the only faces shared between two
// runs are faces whose structure codes a break record clears. Lists read from a file are not
// checked otherwise; for any other lists the sweeps run their runs one after the other.
bool runs_are_independent(const Model& model);

}  // namespace sheetflow::solver_detail
