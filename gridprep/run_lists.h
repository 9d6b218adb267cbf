// Row and column runs of valid cells of the model grid, as the simulator's sweeps use them.
#pragma once

#include <string>

#include "gridprep/model_grid.h"
#include "gridprep/options.h"

namespace gridprep {

// Scans every column (then every row) from its first cell: a run starts at a valid cell
// and ends at the cell before a no-data cell, or at the cell before the last one when the
// scan reaches the last row (column) inside a run, even when that last cell is valid: the
// simulator's lists carry this shortening. Refuses more than kMaxRuns runs of one kind
// (a large model takes any number) and a grid without any valid cell; `dtm_name` names the
// terrain in those messages.
RunLists build_run_lists(const ModelGrid& grid, const std::string& dtm_name,
                         const Options& options = {});

}  // namespace gridprep
