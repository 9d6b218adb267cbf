// The break file: the record set the simulator reads for one dike break.
#pragma once

#include <span>

#include "dikeprep/inputs.h"

namespace dikeprep {

// The width shared by every break: the width factor times the total number of inflow faces
// (the third descriptor integer summed over all breaks), as a 32-bit product.
float compute_break_width(float width_factor, std::span<const BreakDescriptor> descriptors);

// Writes the five tagged records of one break file on an open unit: the series length,
// the descriptor, the width, the times 0 .. m-1 and the series values.
void write_break_file(int unit, const BreakDescriptor& descriptor, float width,
                      std::span<const float> series);

}  // namespace dikeprep
