// dikeprep: writes the simulator's break files from the inputs named in "dikeprep.txt" in
// the run directory; main parses the command line and maps failures to one message line and
// an exit status.
#include "cli/command_line.h"
#include "cli/failure.h"
#include "dikeprep/dikeprep.h"

int main(int argc, char** argv) {
  CLI::App app("", "dikeprep");
  flood_cli::CommonOptions common;
  dikeprep::DikeprepOptions options;
  flood_cli::add_common_options(app, common,
                                "writes the simulator's dike break files from \"dikeprep.txt\"");
  if (const int status = flood_cli::parse_command_line(app, argc, argv); status >= 0) {
    return status;
  }
  options.quiet = common.quiet;
  return flood_cli::run_and_report("dikeprep", [&] {
    flood_cli::prepare_run(common);
    dikeprep::run_dikeprep(options);
  });
}
