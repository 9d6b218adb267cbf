// Placeholder so that the program links while the set-up steps are written; replaced by them.
#include "sheetflow/setup/setup_steps.h"
namespace sheetflow {
void read_control_grids(Model&) {}
void read_inner_boundary(Model&) {}
void read_dike_breaks(Model&) {}
void read_stations(Model&) {}
void build_rain_after_losses(Model&) {}
}  // namespace sheetflow
