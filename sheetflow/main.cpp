// sheetflow: overland-flow simulator. All configuration comes from files in the current
// directory; main only maps failures to a message and an exit status.
#include <cstdio>
#include <exception>

#include "recordio/recordio.h"
#include "sheetflow/run/entry.h"

int main() {
  try {
    sheetflow::run_sheetflow();
  } catch (const recordio::StopRun& stop) {
    recordio::flush_console();
    std::fprintf(stderr, "%s\n", stop.what());
    return 1;
  } catch (const recordio::FatalError& error) {
    recordio::flush_console();
    std::fprintf(stderr, "sheetflow: error: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    recordio::flush_console();
    std::fprintf(stderr, "sheetflow: internal error: %s\n", error.what());
    return 3;
  }
  recordio::flush_console();
  return 0;
}
