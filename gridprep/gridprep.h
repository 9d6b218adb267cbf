// The grid pre-processor's one entry point.
#pragma once

namespace gridprep {

// Choices made on the command line before any input is read. None of them changes an
// output file.
struct GridprepOptions {
  // Build grids larger than the fixed capacities.
  bool large = false;
  // No summary on standard error.
  bool quiet = false;
};

// Runs gridprep from start to end in the current directory: reads "gridprep.dat" and the
// files it names, asks the model cell size on the console, and writes the grid file, the
// point list and the six rasters. Throws recordio::FatalError on any failure.
void run_gridprep(const GridprepOptions& options = {});

}  // namespace gridprep
