// floodens: plans, runs and collects ensembles of simulator scenarios. main parses the
// command line and maps failures to a message and an exit status.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <string>

#include "ensemble/commands.h"
#include "ensemble/file_write.h"
#include "ensemble/option_values.h"
#include "recordio/recordio.h"

namespace {

constexpr const char* kVersion = "1.0.0";

// Printed under the help text. main returns 2 and 3 itself, from its catch blocks; other statuses
// are what the command functions return.
constexpr const char* kExitStatuses =
    "Exit status: 0 done, 1 some scenario has not finished, 2 error in the input or a file,\n"
    "3 internal error, 128 + N stopped by signal N (the simulators stopped too).";

// Checks of option values with plain reasons; `shown` is what --help prints for the value,
// the same as before these checks replaced the library's own.
CLI::Validator whole_number(int minimum, const std::string& wanted, const std::string& shown) {
  // A CLI11 validator returns an empty string to accept a value and a reason to refuse it, which
  // is what whole_number_problem returns too. The lambda runs during app.parse, after this
  // function has returned, so it captures by copy.
  return CLI::Validator(
      [minimum, wanted](std::string& text) {
        return floodens::whole_number_problem(text, minimum, wanted);
      },
      shown);
}
CLI::Validator real_number(double low, double high, const std::string& wanted,
                           const std::string& shown) {
  // Both ends belong to the range: with 0 and 1, "0" and "1" pass and "1.01" is refused.
  return CLI::Validator(
      [low, high, wanted](std::string& text) {
        return floodens::real_number_problem(text, low, high, wanted);
      },
      shown);
}

// The one line that a command line floodens cannot use gets: a first word that names no
// command is said to be one, the rest as the parser words it.
std::string usage_problem(const CLI::App& app, int argc, char** argv,
                          const CLI::ParseError& error) {
  // get_subcommands() without arguments lists the subcommands met while parsing, so an empty list
  // means the first word matched none. "floodens pln x" is answered with "pln"; "floodens --bogus"
  // starts with a dash and keeps the parser's wording.
  if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
    return "\"" + std::string(argv[1]) + "\" is not a command: plan, run, status or collect";
  }
  return error.what();
}

void add_common(CLI::App& command, floodens::CommonOptions& common) {
  // CLI11 keeps a reference to the variable and fills it during parsing, so `common` has to
  // outlive app.parse. One object can serve all the subcommands because a command line runs a
  // single one.
  command.add_option("ENSEMBLE_FILE", common.ensemble_file, "the ensemble file")->required();
  command.add_option("-o,--out", common.out, "output folder instead of the file's \"out\"");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("floodens: scenario ensembles of sheetflow, on this machine or under Slurm",
               "floodens");
  app.footer(kExitStatuses);
  app.set_version_flag("--version", kVersion);
  // Exactly one subcommand must be given; the dispatch at the end of main relies on it.
  app.require_subcommand(1);

  floodens::CommonOptions common;
  floodens::RunOptions run;
  floodens::CollectOptions collect;
  std::size_t task_index = 0;

  CLI::App* plan_cmd = app.add_subcommand("plan", "write one run folder per scenario");
  add_common(*plan_cmd, common);

  CLI::App* run_cmd = app.add_subcommand("run", "run the scenarios that have not finished");
  add_common(*run_cmd, common);
  auto* local = run_cmd->add_option("-l,--local", run.local,
                                    "scenarios at once on this machine (default: one per core)");
  auto* slurm = run_cmd->add_flag("--slurm", run.slurm, "submit a Slurm job array instead");
  // Giving both --local and --slurm is a parse error, whichever comes first.
  local->excludes(slurm);
  // needs(slurm) makes the option an error without --slurm, so a local run cannot silently ignore
  // it.
  run_cmd->add_option("-p,--partition", run.slurm_options.partition, "Slurm partition")
      ->needs(slurm);
  run_cmd->add_option("-t,--time", run.slurm_options.time_limit, "Slurm time limit per task")
      ->needs(slurm);
  // 0 leaves the "%N" limit off the array specification, see slurm_array_ranges.
  run_cmd->add_option("--throttle", run.slurm_options.throttle, "most tasks running at once")
      ->check(whole_number(0, "a whole number from 0 up (0: no limit)", "NONNEGATIVE"))
      ->needs(slurm);
  // The flag switches a setting off, so it uses a callback instead of a bound bool; the count
  // passed to it does not matter.
  run_cmd
      ->add_flag(
          "--no-wait", [&run](std::int64_t) { run.slurm_options.wait = false; },
          "return once the array is submitted")
      ->needs(slurm);
  run_cmd
      ->add_option("--signal-before", run.slurm_options.signal_before_s,
                   "seconds before the time limit at which a task saves its state and is "
                   "queued again (default 120)")
      ->check(whole_number(1, "a whole number of seconds from 1 up", "POSITIVE"))
      ->needs(slurm);
  run_cmd->add_option("--sheetflow", common.sheetflow, "the simulator to run");
  run_cmd->add_option("--checkpoint-every", run.checkpoint_every,
                      "wall-clock time between the simulator's checkpoints (default 10min, 0 "
                      "for none)");
  local->check(whole_number(0, "a whole number from 0 up (0: one per core)", "NONNEGATIVE"));

  CLI::App* status_cmd =
      app.add_subcommand("status", "per scenario: finished, running, resumable or failed");
  add_common(*status_cmd, common);

  CLI::App* collect_cmd = app.add_subcommand("collect", "summary table and peak-depth maps");
  add_common(*collect_cmd, common);
  // The upper bound is the largest finite double, so among numbers only negative and non-finite
  // ones are refused.
  collect_cmd->add_option("--threshold", collect.threshold, "depth for the share map, metres")
      ->check(real_number(0.0, std::numeric_limits<double>::max(), "a depth in metres of 0 or more",
                          "NONNEGATIVE"));
  collect_cmd->add_option("--quantile", collect.quantile, "probability of the quantile map")
      ->check(real_number(0.0, 1.0, "a probability from 0 to 1", "FLOAT in [0 - 1]"));

  CLI::App* task_cmd = app.add_subcommand("task", "run one scenario (a Slurm array task)");
  // An empty group name hides the subcommand from --help. The job script calls it, once per array
  // index.
  task_cmd->group("");
  add_common(*task_cmd, common);
  // Counts from 0, as the indices of unfinished_scenarios do; the job script fills it from
  // SLURM_ARRAY_TASK_ID.
  task_cmd->add_option("--index", task_index, "place of the scenario in plan.csv")->required();
  task_cmd->add_option("--sheetflow", common.sheetflow, "the simulator to run");
  std::string task_checkpoint_every = "0";
  task_cmd->add_option("--checkpoint-every", task_checkpoint_every, "time between checkpoints");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version print what they ask for and end with status 0; a command line
    // that cannot be used is one line on standard error and status 2.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    std::fprintf(stderr, "floodens: error: %s (see --help)\n",
                 usage_problem(app, argc, argv, error).c_str());
    return 2;
  }
  try {
    if (plan_cmd->parsed()) return floodens::plan_command(common);
    if (run_cmd->parsed()) return floodens::run_command(common, run);
    if (collect_cmd->parsed()) return floodens::collect_command(common, collect);
    if (status_cmd->parsed()) return floodens::status_command(common);
    // Exactly one subcommand was parsed and the four others are ruled out, so this is "task".
    return floodens::task_command(common, task_index, task_checkpoint_every);
  } catch (const recordio::FatalError& error) {
    std::fprintf(stderr, "floodens: error: %s\n", error.what());
    return 2;
  } catch (const std::filesystem::filesystem_error& error) {
    // filesystem_error derives from std::exception, so its handler has to stand before the general
    // one; otherwise such a failure would end as an internal error with status 3.
    std::fprintf(stderr, "floodens: error: %s\n",
                 floodens::describe_filesystem_error(error).c_str());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "floodens: internal error: %s\n", error.what());
    return 3;
  }
}
