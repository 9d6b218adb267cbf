// sheetflow: overland-flow simulator. All configuration comes from files in the run directory
// (the current one, or RUN_DIR); main parses the command line and maps failures to one message
// line and an exit status.
#include "cli/command_line.h"
#include "cli/failure.h"
#include "sheetflow/check_layers/check_run.h"
#include "sheetflow/run/entry.h"

int main(int argc, char** argv) {
  CLI::App app("", "sheetflow");
  flood_cli::CommonOptions common;
  sheetflow::RunOptions options;
  flood_cli::add_common_options(
      app, common, "simulates overland flooding from \"2-d.dat\" and the files it names");
  app.add_option("-t,--threads", options.threads,
                 "threads for the sweeps; 0 (the default) takes SHEETFLOW_THREADS, else every "
                 "core; results do not depend on it")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--large", options.large,
               "size the storage pools from the input counts instead of the fixed capacities");
  app.add_flag("--check", options.check,
               "read every input and do the set-up, write the model as map layers to "
               "check/check.gpkg and a summary to standard error, and stop before the first step");
  if (const int status = flood_cli::parse_command_line(app, argc, argv); status >= 0) {
    return status;
  }
  options.quiet = common.quiet;
  return flood_cli::run_and_report("sheetflow", [&] {
    flood_cli::prepare_run(common);
    if (options.check) {
      sheetflow::check_layers::check_sheetflow(options);
      return;
    }
    sheetflow::run_sheetflow(options);
  });
}
