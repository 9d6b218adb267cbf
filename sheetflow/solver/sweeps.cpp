// A time step moves water in two half steps: along the rows, then along the columns. Each
// sweep marches its runs setting the face velocities ahead and the depths behind them,
// updates the faces across its runs by friction alone, and finally recomputes every depth
// from the depths at its start with all the new velocities.
//
// The threads of a sweep share out whole runs. Within a phase no run writes what another run
// reads (see runs_are_independent), and each phase ends with a barrier, so every value is
// computed from the same operands in the same order as by one thread.
#include "sheetflow/solver/sweeps.h"

#include <omp.h>

#include "sheetflow/solver/sweep_context.h"
#include "sheetflow/solver/sweep_march.h"

namespace sheetflow {
namespace {

using solver_detail::SweepAxis;

int sweep_threads(const Model& model, const SweepWorkspace& ws) {
  if (!ws.runs_independent) return 1;
  return model.options.threads > 0 ? model.options.threads : omp_get_max_threads();
}

template <SweepAxis A>
void sweep(Model& model, const recordio::Array1<double>& dike_value, StructureFlowState& state) {
  // Cover, run lists and break records are fixed once the set-up is done.
  if (!state.workspace.built) solver_detail::build_sweep_workspace(model, state.workspace);
  const SweepWorkspace& ws = state.workspace;

#pragma omp parallel num_threads(sweep_threads(model, ws))
  {
    solver_detail::SweepContext c(model, dike_value, ws);
    // Depths at the start of the half step, for the second depth pass.
    solver_detail::save_entry_depths(c);
    solver_detail::march_runs<A>(c);
    // The march depths serve only the friction update of the faces across the runs.
    solver_detail::copy_depths_of_runs(c);
    solver_detail::update_cross_faces<A>(c);
    solver_detail::recompute_depths(c);
    solver_detail::copy_depths_of_runs(c);
  }
}

}  // namespace

void sweep_x(Model& model) { sweep<SweepAxis::x>(model, model.a.dike_value_x, model.structure_x); }

void sweep_y(Model& model) { sweep<SweepAxis::y>(model, model.a.dike_value_y, model.structure_y); }

}  // namespace sheetflow
