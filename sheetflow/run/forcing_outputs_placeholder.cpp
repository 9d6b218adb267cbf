// Placeholder so that the program links while forcing and outputs are written; replaced by them.
#include "sheetflow/run/forcing.h"
#include "sheetflow/run/outputs.h"
namespace sheetflow {
void apply_forcing(Model&) {}
void write_step_outputs(Model&) {}
}  // namespace sheetflow
