// dikeprep: writes the simulator's break files from the inputs named in "dikeprep.txt" in
// the current directory; main only maps failures to a message and an exit status.
#include <cstdio>
#include <exception>

#include "dikeprep/dikeprep.h"
#include "recordio/recordio.h"

int main() {
  try {
    dikeprep::run_dikeprep();
  } catch (const recordio::FatalError& error) {
    recordio::flush_console();
    std::fprintf(stderr, "dikeprep: error: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    recordio::flush_console();
    std::fprintf(stderr, "dikeprep: internal error: %s\n", error.what());
    return 3;
  }
  recordio::flush_console();
  return 0;
}
