// The simulator's entry: name chain, run-control header, storage plan, driver.
#pragma once

#include <memory>

#include "sheetflow/model.h"
#include "sheetflow/run_options.h"

namespace sheetflow {

// The entry without the driver: the name chain, the fixed outputs, the header records and
// the storage plan, leaving `model` allocated (used by run_sheetflow and the fuzz targets).
void open_run(Model& model, const RunOptions& options);

// Runs the whole simulation in the current directory. Throws recordio::FatalError or
// recordio::StopRun on failure.
void run_sheetflow(const RunOptions& options = {});

}  // namespace sheetflow
