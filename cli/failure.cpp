#include "cli/failure.h"

#include <cstdio>

#include "recordio/recordio.h"

namespace flood_cli {

Failure describe_failure(std::string_view program, std::exception_ptr error) {
  const std::string name(program);
  try {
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

int finish_success() {
  recordio::flush_console();
  return kExitSuccess;
}

}  // namespace flood_cli
