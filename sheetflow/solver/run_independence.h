// Whether the runs of a grid may be marched in parallel: rows (and columns) of a grid whose run
// lists describe its valid cells exactly share no face that one run writes and another reads.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow::solver_detail {

// What the run lists of a grid allow the sweeps.
struct RunLists {
  // The runs may be marched by several threads and in any order.
  bool independent = false;
  // The row runs and the column runs hold the same cells.
  bool same_cells = false;
};

// The runs are independent when every row run and every column run lies inside the grid and
// is maximal, no cell is in two runs of a direction, and the interior-face lists match the
// runs; and either the row runs and the column runs cover the same cells, or the cells that
// only one direction covers carry no structure on their faces or their neighbours' and no
// break record. A neighbour across a run's outer face is then never in a run of the same
// direction that reads that face, so the only faces shared between two runs are faces whose
// structure codes a break record clears. Lists read from a file are not checked otherwise;
// for any other lists the sweeps run their runs one after the other.
RunLists examine_run_lists(const Model& model);

bool runs_are_independent(const Model& model);

}  // namespace sheetflow::solver_detail
