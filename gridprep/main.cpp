// gridprep: builds the simulator's grid file, a point list and six rasters from the inputs
// named in "gridprep.dat" in the current directory; main only maps failures to a message
// and an exit status.
#include <cstdio>
#include <exception>

#include "gridprep/gridprep.h"
#include "recordio/recordio.h"

int main() {
  try {
    gridprep::run_gridprep();
  } catch (const recordio::FatalError& error) {
    recordio::flush_console();
    std::fprintf(stderr, "gridprep: error: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    recordio::flush_console();
    std::fprintf(stderr, "gridprep: internal error: %s\n", error.what());
    return 3;
  }
  recordio::flush_console();
  return 0;
}
