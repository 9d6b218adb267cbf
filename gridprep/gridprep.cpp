// The start-up sequence and the order of everything gridprep computes and writes.
#include "gridprep/gridprep.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "gridprep/areas.h"
#include "gridprep/class_roughness.h"
#include "gridprep/coarse_grid.h"
#include "gridprep/dialogue.h"
#include "gridprep/files.h"
#include "gridprep/fine_grid.h"
#include "gridprep/grid_file.h"
#include "gridprep/input_warnings.h"
#include "gridprep/summary.h"
#include "gridprep/parameter_file.h"
#include "gridprep/raster_input.h"
#include "gridprep/raster_output.h"
#include "gridprep/run_lists.h"
#include "recordio/file_roles.h"
#include "recordio/recordio.h"

namespace gridprep {
namespace {

// Reads the DTM, numbers its cells and closes it; the area fields are cut to its size.
ModelGrid read_dtm_grid(const recordio::Grid2<float>& xman_field,
                        const recordio::Grid2<float>& cover_field, const Options& options) {
  const Terrain dtm = read_dtm(kDtmUnit, options);
  check_area_rasters(dtm.header);
  ModelGrid grid = build_dtm_grid(dtm, xman_field, cover_field);
  recordio::close(kDtmUnit);
  return grid;
}

// Asks the model cell size and returns the DTM grid or the coarse grid it asks for.
ModelGrid choose_model_grid(ModelGrid dtm_grid, const FileNames& names) {
  const float cellsize = dtm_grid.header.cellsize;
  const float gridsize = ask_grid_size(names.elevation_raster, cellsize);
  const int shown_factor = aggregation_factor(gridsize, cellsize);
  show_grid_size(gridsize, shown_factor);
  const int n = usable_factor(shown_factor, gridsize, cellsize);
  warn_if_grid_size_not_used(gridsize, cellsize, n);
  if (n == 1) return dtm_grid;
  refuse_blocks_beyond_terrain(dtm_grid.header, n, gridsize);
  return build_coarse_grid(dtm_grid, n);
}

void write_outputs(const ModelGrid& model, const RunLists& runs, const ClassTable& classes,
                   const Options& options) {
  write_grid_file_head(model, runs);
  const recordio::Grid2<float> roughness = blend_class_roughness(model, classes);
  write_grid_file_tail(model, roughness);
  write_point_list(model);
  write_rasters(model, roughness, options);
}

// GRIDPREP_LARGE set to anything but "" or "0" asks for a large model, as --large does.
bool large_from_environment() {
  const char* value = std::getenv("GRIDPREP_LARGE");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace

void run_gridprep(const Options& requested) {
  Options options = requested;
  options.large = requested.large || large_from_environment();
  const recordio::FileRoleCheck file_roles;
  const FileNames names = read_control_file();
  check_output_names(names);
  open_run_files(names);
  const ClassTable classes = read_class_table();
  recordio::Grid2<float> xman_field = make_area_field();
  read_area_list("rman", xman_field, options);
  recordio::Grid2<float> cover_field = make_area_field();
  read_area_list("rcov", cover_field, options);

  const ModelGrid model = choose_model_grid(read_dtm_grid(xman_field, cover_field, options), names);
  warn_about_edge_cells(model);
  const std::string dtm_name = names.dtm.substr(0, names.dtm.find_last_not_of(' ') + 1);
  const RunLists runs = build_run_lists(model, dtm_name, options);
  write_outputs(model, runs, classes, options);
  close_output_files();
  // The parameter file stays open to the end of the run.
  recordio::close(kParameterUnit);
  // Whatever is still open is written out and closed with its result checked.
  recordio::close_all();
  if (!options.quiet) print_gridprep_summary(names, model, runs);
}

}  // namespace gridprep
