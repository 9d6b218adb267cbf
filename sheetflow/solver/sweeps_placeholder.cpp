// Placeholder so that the program links while the sweeps are written; replaced by them.
#include "sheetflow/solver/sweeps.h"
namespace sheetflow {
void sweep_x(Model&) {}
void sweep_y(Model&) {}
}  // namespace sheetflow
