// Time-series forcing of one step: dike values, lateral inflow from rain or point sources,
// pumps and the running volumes.
#pragma once

#include "sheetflow/model.h"
#include "sheetflow/run/forcing_plan.h"

namespace sheetflow {

// `threads` share the updates of the domain cells; more than one only when no cell lies in two
// column runs (see sweep_threads), so that no two threads update the same cell.
// `plan` (from plan_forcing, kept from step to step of one run) says how the cells are visited.
// Under station rain a step may leave the rain totals to be added later (see
// ForcingPlan::owed_steps): call settle_rain_totals before anything reads them.
void apply_forcing(Model& model, int threads, ForcingPlan& plan);

// Adds the rain totals the steps since the last pass over the cells still owe them.
void settle_rain_totals(Model& model, ForcingPlan& plan, int threads);

// One step with a plan of its own, which visits and sums every domain cell.
void apply_forcing(Model& model, int threads = 1);

}  // namespace sheetflow
