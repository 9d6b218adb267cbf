/*
 * Turns what a run throws into message lines and an exit status, and confirms after a good run
 * that standard output was written. Both endings flush the recordio console before they print on
 * standard error, so pending console text goes out ahead of the message.
 */
#include "cli/failure.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "recordio/recordio.h"

namespace flood_cli {

Failure describe_failure(std::string_view program, std::exception_ptr error) {
  const std::string name(program);
  try {
    // Rethrowing lets the handlers choose by type, so `error` must not be null. Specific types
    // come before std::exception: RunCheckpointed, a runtime_error, would otherwise end with
    // status 3 instead of 4.
    std::rethrow_exception(error);
  } catch (const RunCheckpointed& stopped) {
    return {kExitCheckpointed, name + ": " + stopped.what(), {}, {}};
  } catch (const recordio::StopRun& stop) {
    std::string explanation;
    if (!stop.explanation().empty()) {
      explanation = name + ": stop " + std::to_string(stop.code()) + ": " + stop.explanation();
    }
    return {kExitStopCode, stop.what(), explanation, stop.explanation()};
  } catch (const recordio::ComputationFailure& failure) {
    return {kExitInputError, name + ": " + failure.what(), {}, {}};
  } catch (const recordio::FatalError& fatal) {
    return {kExitInputError, name + ": error: " + fatal.what(), {}, {}};
  } catch (const std::exception& internal) {
    return {kExitInternalError, name + ": internal error: " + internal.what(), {}, {}};
  } catch (...) {
    return {kExitInternalError, name + ": internal error: unknown exception", {}, {}};
  }
}

int report_failure(const Failure& failure) {
  recordio::flush_console();
  std::fprintf(stderr, "%s\n", failure.line.c_str());
  if (!failure.explanation.empty()) std::fprintf(stderr, "%s\n", failure.explanation.c_str());
  return failure.exit_status;
}

int finish_success(std::string_view program) {
  recordio::flush_console();
  // Cleared so that a nonzero value afterwards comes from this flush. When ferror reports an
  // earlier failed write, errno may still be 0, and EIO then supplies the reason.
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitSuccess;
  std::string reason = std::strerror(errno != 0 ? errno : EIO);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  std::fprintf(stderr, "%.*s: error: cannot write standard output: %s\n",
               static_cast<int>(program.size()), program.data(), reason.c_str());
  return kExitInputError;
}

}  // namespace flood_cli
