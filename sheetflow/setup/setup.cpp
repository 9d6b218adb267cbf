// The set-up: reads every input after the header records into the model, in a fixed order
// in which each step completes before the next.
#include "sheetflow/setup/setup.h"

#include "sheetflow/setup/grid_file.h"
#include "sheetflow/setup/outer_boundary.h"
#include "sheetflow/setup/run_tables.h"
#include "sheetflow/setup/setup_steps.h"

namespace sheetflow {

namespace {

// Face data of the structures: the placement steps start from clear faces.
void clear_faces(ModelArrays& a) {
  a.U.fill(0.0);
  a.V.fill(0.0);
  a.face_code.fill(0);
  a.face_coefficient.clear();
  for (int k = 0; k < 4; ++k) {
    a.face_width[k].clear();
    a.face_level[k].clear();
  }
}

}  // namespace

void run_setup(Model& model) {
  ModelArrays& a = model.a;
  a.Z.fill(0.0);
  a.x.fill(0.0);
  a.y.fill(0.0);
  a.U.fill(0.0);
  a.V.fill(0.0);
  read_grid_file(model);
  clear_faces(a);
  read_control_grids(model);
  read_inner_boundary(model);
  place_outer_boundaries(model);
  read_dike_breaks(model);
  read_stations(model);
  read_run_tables(model);
  build_rain_after_losses(model);
}

}  // namespace sheetflow
