// dikeprep: the converter that writes one break file per dike break for the simulator.
#pragma once

namespace dikeprep {

// Choices made on the command line; none of them changes an output file.
struct DikeprepOptions {
  // No summary on standard error.
  bool quiet = false;
};

// Runs the whole conversion in the current directory: "dikeprep.txt" names the break
// control file, which names the dike list and descriptor table files and holds the width
// factor and the shared discharge series. Throws recordio::FatalError on any input fault.
void run_dikeprep(const DikeprepOptions& options = {});

}  // namespace dikeprep
