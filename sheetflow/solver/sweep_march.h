// The march of a sweep along its runs: at every face between two cells of a run the face
// velocity from continuity, momentum and friction (or from the face's structures), then the
// depth of the cell behind the face.
#pragma once

#include "sheetflow/solver/sweep_context.h"

namespace sheetflow::solver_detail {

// Marches along every row run (x) or column run (y) in list order, cells in increasing index.
template <SweepAxis A>
void march_runs(SweepContext& c);

// Friction-only update of the interior faces across the march: the y faces of every column
// run after the x march, the x faces of every row run after the y march, from the march's
// depths, which lie in march_depths (see sweeps.cpp); after the y march a face list that
// lies outside the column runs reads outside_column_runs instead where
// SweepWorkspace::march_depths_stay_in_D.
template <SweepAxis A>
void update_cross_faces(SweepContext& c, const Grid2<double>& march_depths,
                        const Grid2<double>& outside_column_runs);

}  // namespace sheetflow::solver_detail
