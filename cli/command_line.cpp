/*
 * Sets up the shared command line, parses it and readies the process for the run. Options are
 * registered first, since parsing fills the caller's options object through references kept by the
 * parser; that object must therefore outlive the parse. The run directory is entered last, and
 * only when parsing returned -1, because relative paths opened afterwards resolve against it.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recordio/console_text.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"

namespace flood_cli {

namespace {

const char kExitStatuses[] =
    "Exit status:\n"
    "  0  the run finished\n"
    "  1  the run stopped with a stop code (STOP nnnn on standard error, then what it means)\n"
    "  2  an input or output failure (one line naming the file, unit, record and value), or a\n"
    "     command line that cannot be used\n"
    "  3  an internal error\n"
    "  4  sheetflow: stopped on SIGTERM or SIGINT after writing a checkpoint (continue it\n"
    "     with --restart)\n"
    "\n"
    "With no RUN_DIR the program runs in the current directory. Standard output carries the\n"
    "console text of the run exactly as always; progress, summaries and warnings go to\n"
    "standard error.";

}  // namespace

const char* suite_version() { return FLOOD_SUITE_VERSION; }

void add_common_options(CLI::App& app, CommonOptions& options, const std::string& what_it_reads) {
  recordio::set_program_name(app.get_name());
  app.description(app.get_name() + " " + suite_version() + ": " + what_it_reads);
  app.footer(kExitStatuses);
  app.set_version_flag("-V,--version", app.get_name() + " " + suite_version());
  app.add_flag("-q,--quiet", options.quiet,
               "no progress and no summary on standard error (warnings and errors still show)");
  // Left out, RUN_DIR leaves the string empty, which prepare_run takes as staying in the current
  // directory.
  app.add_option("RUN_DIR", options.run_directory,
                 "directory holding the run's input files; the program changes into it first "
                 "and writes its outputs there");
}

int parse_command_line(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too, with status 0 and their text on standard output.
    const int status = app.exit(error);
    // CLI11 gives different kinds of usage error their own nonzero codes; all become 2 to match
    // the table in the help footer.
    return status == 0 ? 0 : 2;
  }
  return -1;
}

void prepare_run(const CommonOptions& options) {
  if (recordio::standard_output_is_utf8_terminal()) recordio::show_console_as_utf8();
  if (options.run_directory.empty()) return;
  if (::chdir(options.run_directory.c_str()) != 0) {
    std::string reason = errno == ENOENT ? "no such directory" : std::strerror(errno);
    // Lower case lets the reason read on after the colon, as in "permission denied"; the test
    // keeps an empty text from being indexed.
    if (!reason.empty())
      reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    throw recordio::FatalError("cannot enter the run directory \"" + options.run_directory +
                               "\": " + reason);
  }
}

}  // namespace flood_cli
