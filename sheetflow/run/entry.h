// The simulator's entry: name chain, run-control header, storage plan, driver.
#pragma once

namespace sheetflow {

// Runs the whole simulation in the current directory. Throws recordio::FatalError or
// recordio::StopRun on failure.
void run_sheetflow();

}  // namespace sheetflow
