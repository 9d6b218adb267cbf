// A time step moves water in two half steps: along the rows, then along the columns. Each
// sweep marches its runs setting the face velocities ahead and the depths behind them,
// updates the faces across its runs by friction alone, and finally recomputes every depth
// from the depths at its start with all the new velocities.
#include "sheetflow/solver/sweeps.h"

#include <algorithm>

#include "sheetflow/solver/sweep_context.h"
#include "sheetflow/solver/sweep_march.h"

namespace sheetflow {
namespace {

using solver_detail::SweepAxis;

template <SweepAxis A>
void sweep(Model& model, const recordio::Array1<double>& dike_value, StructureFlowState& state) {
  // Cover, run lists and break records are fixed once the set-up is done.
  if (!state.workspace.built) solver_detail::build_sweep_workspace(model, state.workspace);
  solver_detail::SweepContext c(model, dike_value, state);

  // Depths at the start of the half step, for the second depth pass.
  std::copy(c.depth_after_sweep.data(), c.depth_after_sweep.data() + c.depth_after_sweep.size(),
            c.depth_at_entry.data());
  solver_detail::march_runs<A>(c);
  // The march depths serve only the friction update of the faces across the runs.
  solver_detail::copy_depths_of_runs(c);
  solver_detail::update_cross_faces<A>(c);
  solver_detail::recompute_depths(c);
  solver_detail::copy_depths_of_runs(c);
}

}  // namespace

void sweep_x(Model& model) { sweep<SweepAxis::x>(model, model.a.dike_value_x, model.structure_x); }

void sweep_y(Model& model) { sweep<SweepAxis::y>(model, model.a.dike_value_y, model.structure_y); }

}  // namespace sheetflow
