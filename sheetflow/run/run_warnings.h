// Warnings about a run whose inputs were accepted but almost surely do not say what the user
// meant: cells the sweeps cannot treat, a run cut short, snapshots, series and pumps outside
// the simulated span. One line each on standard error; no output changes.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// After the set-up: a rain_factor that is not 1 (it acts twice); valid cells in the grid's last
// row or column.
void warn_about_model_inputs(const Model& model);

// After the step range is fixed: a run shorter than asked (dike window, halved time step, no
// steps), snapshot times no step ends on, series that end before the run, pumps that never
// start.
void warn_about_run_span(const Model& model);

}  // namespace sheetflow
