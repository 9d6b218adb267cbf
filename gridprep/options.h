// Choices made on the command line or in the environment, before any input is read. None of
// them changes an output file.
#pragma once

namespace gridprep {

struct Options {
  // Terrain and area rasters up to kMaxLargeRasterSize cells a side and run lists of any
  // length; grid rows wider than the 2500 values of the fixed row layouts stay one record
  // each. Set by --large or GRIDPREP_LARGE=1.
  bool large = false;
  // No summary on standard error.
  bool quiet = false;
};

}  // namespace gridprep
