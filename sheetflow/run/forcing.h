// Time-series forcing of one step: dike values, lateral inflow from rain or point sources,
// pumps and the running volumes.
#pragma once

#include "sheetflow/model.h"
#include "sheetflow/run/forcing_plan.h"

namespace sheetflow {

// `threads` share the updates of the domain cells; more than one only when no cell lies in two
// column runs (see sweep_threads), so that no two threads update the same cell.
// `plan` (from plan_forcing, kept from step to step of one run) says how the cells are visited.
void apply_forcing(Model& model, int threads, ForcingPlan& plan);

// One step with a plan of its own, which visits and sums every domain cell.
void apply_forcing(Model& model, int threads = 1);

}  // namespace sheetflow
