// One failure, one line, one exit status: the mapping that every main and the run summary
// share, so that the line printed and the line recorded are the same.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace flood_cli {

// Exit statuses of every program of the suite.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitStopCode = 1;    // the program's own stop ("STOP 3000")
inline constexpr int kExitInputError = 2;  // an input or output failure, or a bad command line
inline constexpr int kExitInternalError = 3;
// sheetflow: the run stopped on SIGTERM or SIGINT after writing a checkpoint; `--restart`
// continues it.
inline constexpr int kExitCheckpointed = 4;

// Thrown when a run stops after writing a checkpoint; what() is the line to show.
class RunCheckpointed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Failure {
  int exit_status = kExitInternalError;
  std::string line;         // the message line, e.g. "sheetflow: error: cannot open ..."
  std::string explanation;  // for a stop code: "sheetflow: stop 3000: <detail>", else empty
  std::string detail;       // for a stop code: what it means for this run and what to check
};

// Describes the exception `error` thrown by `program`'s run.
Failure describe_failure(std::string_view program, std::exception_ptr error);

// Prints the failure's line (and explanation) on standard error after flushing the console;
// returns its exit status.
int report_failure(const Failure& failure);
// Flushes the console and standard output; returns kExitSuccess, or, when standard output
// could not be written (redirected to a full disk), prints that on standard error and
// returns kExitInputError.
int finish_success(std::string_view program);

// Runs `run` and maps what it throws to a message on standard error and an exit status.
template <class Run>
int run_and_report(std::string_view program, Run&& run) {
  try {
    run();
  } catch (...) {
    return report_failure(describe_failure(program, std::current_exception()));
  }
  return finish_success(program);
}

}  // namespace flood_cli
