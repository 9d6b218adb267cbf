// The grid pre-processor's one entry point.
#pragma once

#include "gridprep/options.h"

namespace gridprep {

// Runs gridprep from start to end in the current directory: reads "gridprep.dat" and the
// files it names, asks the model cell size on the console, and writes the grid file, the
// point list and the six rasters. Throws recordio::FatalError on any failure.
// GRIDPREP_LARGE set to anything but "" or "0" asks for a large model, as options.large does.
void run_gridprep(const Options& options = {});

}  // namespace gridprep
