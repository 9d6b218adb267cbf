// gridprep: builds the simulator's grid file, a point list and six rasters from the inputs
// named in "gridprep.dat" in the run directory; main parses the command line and maps
// failures to one message line and an exit status.
#include "cli/command_line.h"
#include "cli/failure.h"
#include "gridprep/gridprep.h"

int main(int argc, char** argv) {
  CLI::App app("", "gridprep");
  flood_cli::CommonOptions common;
  gridprep::Options options;
  flood_cli::add_common_options(
      app, common,
      "builds the simulator's grid file from the terrain raster named in \"gridprep.dat\"; "
      "asks the model cell size on standard input");
  app.add_flag("--large", options.large, "build grids too large for the fixed capacities");
  if (const int status = flood_cli::parse_command_line(app, argc, argv); status >= 0) {
    return status;
  }
  options.quiet = common.quiet;
  return flood_cli::run_and_report("gridprep", [&] {
    flood_cli::prepare_run(common);
    gridprep::run_gridprep(options);
  });
}
