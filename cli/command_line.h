// The options every program of the suite takes, and what main does with them before the run:
// parse, answer --help and --version, enable the console conversion and change into the run
// directory.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace flood_cli {

// The suite's version, one string for every program ("1.0.0").
const char* suite_version();

// Values of the shared options after parsing.
struct CommonOptions {
  std::string run_directory;  // empty: the current directory
  bool quiet = false;
};

// Sets up `app` for `program`: its description, the exit statuses in the help footer,
// --version, --quiet and the optional RUN_DIR argument, filling `options`.
void add_common_options(CLI::App& app, CommonOptions& options, const std::string& what_it_reads);

// Parses the command line. Returns -1 when the program should go on with the run, otherwise
// the exit status to end with (0 after --help or --version, 2 after a usage error, whose
// message has gone to standard error).
int parse_command_line(CLI::App& app, int argc, char** argv);

// After parsing: converts the console's Big5 texts when standard output is a UTF-8 terminal,
// then changes into the run directory if one was given. Throws recordio::FatalError when the
// directory cannot be entered.
void prepare_run(const CommonOptions& options);

}  // namespace flood_cli
