// Everything a checkpoint holds: the model (run-control values, every model array, the
// driver's running values) and the record of the run around it (the step reached, the
// inputs the run was made from, the output files as far as they were written, the console
// bytes and the warnings issued).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "sheetflow/checkpoint/state_archive.h"
#include "sheetflow/model.h"

namespace sheetflow {

// An input file as the run read it: its size and the hash of its bytes.
struct InputFileRecord {
  int unit = 0;
  std::string name;
  std::int64_t size = 0;
  std::uint64_t hash = 0;
};

struct CheckpointRecord {
  int step = 0;              // the last step completed
  double simulated_s = 0.0;  // simulated seconds at its end
  // The first layer of the kriged rain field that later steps read.
  int rain_first_layer = 0;
  std::int64_t console_bytes = 0;  // standard output written so far
  std::vector<std::string> warnings;
  std::vector<InputFileRecord> inputs;
  std::vector<recordio::OutputUnitState> outputs;
};

// Writes the record, then the model.
void save_run_state(StateWriter& w, const CheckpointRecord& record, const Model& model);
// Reads what save_run_state wrote into `record` and `model` (whose options stay as they
// are); refuses a stream that does not hold exactly that.
void load_run_state(StateReader& r, CheckpointRecord& record, Model& model);

}  // namespace sheetflow
