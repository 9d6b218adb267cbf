/*
 * Prints warnings on standard error and keeps their texts in one process-wide log, which the other
 * functions list, extend or clear.
 */
#include "recordio/warnings.h"

#include <cstdio>

#include "recordio/recordio.h"

namespace recordio {

namespace {

struct WarningLog {
  std::string program;
  std::vector<std::string> issued;
};

WarningLog& log() {
  static WarningLog state;
  return state;
}

}  // namespace

void set_program_name(const std::string& name) { log().program = name; }

void warn(const std::string& message) {
  WarningLog& state = log();
  // The console first, so that a warning follows the console lines it is about.
  flush_console();
  const std::string prefix = state.program.empty() ? "" : state.program + ": ";
  std::fprintf(stderr, "%swarning: %s\n", prefix.c_str(), message.c_str());
  std::fflush(stderr);
  state.issued.push_back(message);
}

const std::vector<std::string>& warnings_issued() { return log().issued; }

void keep_earlier_warnings(const std::vector<std::string>& messages) {
  WarningLog& state = log();
  // Inserted at the front to keep the order of issue: with "c" already logged, taking up "a" and
  // "b" gives "a", "b", "c".
  state.issued.insert(state.issued.begin(), messages.begin(), messages.end());
}

void clear_warnings() { log().issued.clear(); }

}  // namespace recordio
