// The two explicit sweeps of a time step: along the rows (x) and along the columns (y).
#pragma once

#include <cstdint>

#include "sheetflow/model.h"
#include "sheetflow/solver/sweep_workspace.h"

namespace sheetflow {

// The sweeps' lookup tables for the model as the set-up leaves it. The driver builds them once
// before the first step; they stay valid while cover, run lists, break records and face codes
// do not change. Stores face level 1 of every face with a structure code, which the sweeps
// may raise. The tables also carry what the sweeps found at rest (resting_ground.h): whoever
// changes depths, D, depth_at_entry or face velocities between two sweeps with the same tables
// calls forget_resting_ground first; the lateral inflow may change freely.
SweepWorkspace build_sweep_tables(Model& model);

// Bytes that build_sweep_tables takes for the counts of `rc`, known before anything is
// allocated.
std::int64_t sweep_tables_bytes(const RunControl& rc);

// Threads that share the runs of a sweep: the model's thread count (every core when 0) when
// the runs are independent, otherwise 1.
int sweep_threads(const Model& model, const SweepWorkspace& tables);

// Advances depths and x-face flows along every row run for step model.driver.step.
void sweep_x(Model& model, const SweepWorkspace& tables);
// Advances depths and y-face flows along every column run for step model.driver.step.
void sweep_y(Model& model, const SweepWorkspace& tables);

// The same with tables built for the call, for a model whose fixed arrays may have changed.
void sweep_x(Model& model);
void sweep_y(Model& model);

}  // namespace sheetflow
