// sheetflow: overland-flow simulator. All configuration comes from files in the run directory
// (the current one, or RUN_DIR); main parses the command line and maps failures to one message
// line and an exit status.
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/command_line.h"
#include "cli/failure.h"
#include "sheetflow/check_layers/check_run.h"
#include "sheetflow/checkpoint/duration.h"
#include "sheetflow/run/entry.h"
#include "sheetflow/run/thread_count.h"

namespace {

// A command-line check that the value is a duration ("30s", "10min", "1.5h").
std::string check_duration(const std::string& text) {
  if (sheetflow::parse_duration(text)) return {};
  return "expected a duration such as 30s, 10min or 1.5h, got \"" + text + "\"";
}

std::string check_time_list(const std::string& text) {
  if (sheetflow::parse_time_list(text)) return {};
  return "expected simulated times such as 3600,2h,3h, got \"" + text + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("", "sheetflow");
  flood_cli::CommonOptions common;
  sheetflow::RunOptions options;
  flood_cli::add_common_options(
      app, common, "simulates overland flooding from \"2-d.dat\" and the files it names");
  app.add_option("-t,--threads", options.threads,
                 "threads for the sweeps; 0 (the default) takes SHEETFLOW_THREADS, else every "
                 "core the process may run on; results do not depend on it")
      ->check(CLI::Validator(
          [](const std::string& text) { return sheetflow::threads_option_error(text); },
          "INT >= 0"));
  app.add_flag("--large", options.large,
               "size the storage pools from the input counts instead of the fixed capacities");
  CLI::Option* check = app.add_flag("--check", options.check,
               "read every input and do the set-up, write the model as map layers to "
               "check/check.gpkg and a summary to standard error, and stop before the first step");
  std::string checkpoint_every;
  std::string checkpoint_at;
  CLI::Option* every = app.add_option("--checkpoint-every", checkpoint_every,
                 "write a checkpoint to checkpoint/ every DURATION of wall-clock time (30s, "
                 "10min, 1.5h; default SHEETFLOW_CHECKPOINT_EVERY, else none)")
      ->type_name("DURATION")
      ->check(CLI::Validator(check_duration, "DURATION"));
  CLI::Option* at = app.add_option("--checkpoint-at", checkpoint_at,
                 "write a checkpoint at the end of the first step that reaches each of these "
                 "simulated times (comma-separated, e.g. 6h,12h)")
      ->type_name("TIMES")
      ->check(CLI::Validator(check_time_list, "TIMES"));
  CLI::Option* restart =
      app.add_option("--restart", options.restart_from,
                     "continue from checkpoint CKPT, or from the newest good one in "
                     "checkpoint/ when none is named; the inputs must be unchanged")
          ->type_name("[CKPT]")
          ->expected(0, 1);
  // A check stops before the first step: nothing to checkpoint or to continue.
  check->excludes(every)->excludes(at)->excludes(restart);
  app.add_flag("--maxima", options.maxima,
               "track the peak depth, speed and hazard of every cell and write them as "
               "max_depth.asc, max_speed.asc, max_hazard.asc and time_of_max_depth.asc");
  if (const int status = flood_cli::parse_command_line(app, argc, argv); status >= 0) {
    return status;
  }
  options.quiet = common.quiet;
  if (!checkpoint_every.empty()) {
    options.checkpoint_every_s = *sheetflow::parse_duration(checkpoint_every);
    options.checkpoint_every_given = true;
  }
  if (!checkpoint_at.empty()) options.checkpoint_at_s = *sheetflow::parse_time_list(checkpoint_at);
  options.restart = restart->count() > 0;
  if (options.restart && !options.restart_from.empty()) {
    // A checkpoint is a file: a directory after --restart is the run directory.
    std::error_code error;
    if (common.run_directory.empty() && std::filesystem::is_directory(options.restart_from, error)) {
      common.run_directory = options.restart_from;
      options.restart_from.clear();
    } else {
      // Named from where the program was started, before it changes into RUN_DIR.
      options.restart_from = std::filesystem::absolute(options.restart_from, error).string();
    }
  }
  return flood_cli::run_and_report("sheetflow", [&] {
    flood_cli::prepare_run(common);
    if (options.check) {
      sheetflow::check_layers::check_sheetflow(options);
      return;
    }
    sheetflow::run_sheetflow(options);
  });
}
