// Continuing a run from a checkpoint: the checkpoint is chosen and checked, the inputs are
// checked against the sizes and hashes it recorded, the model is loaded, and only then are
// the output files cut back to the lengths they had and opened to go on.
#pragma once

#include <string>

#include "sheetflow/checkpoint/run_state.h"
#include "sheetflow/model.h"

namespace sheetflow {

struct RestartPoint {
  std::string path;  // the checkpoint used
  CheckpointRecord record;
};

// Loads the checkpoint that model.options names (options.restart_from, or the newest good
// one in checkpoint/) into `model` and reopens the output files as they stood. A checkpoint
// that cannot be used, an input that has changed or an output shorter than recorded is
// refused with one line (recordio::FatalError) before any file is changed.
RestartPoint restore_run(Model& model);

}  // namespace sheetflow
