// The simulator's entry: name chain, run-control header, storage plan, driver.
#pragma once

#include "sheetflow/run_options.h"

namespace sheetflow {

// Runs the whole simulation in the current directory. Throws recordio::FatalError or
// recordio::StopRun on failure.
void run_sheetflow(const RunOptions& options = {});

}  // namespace sheetflow
