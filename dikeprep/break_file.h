// The break file: the record set the simulator reads for one dike break.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace dikeprep {

// Seven integers per break: column, row, number of inflow faces and up to four face codes.
inline constexpr int kDescriptorSize = 7;
using BreakDescriptor = std::array<int, kDescriptorSize>;

// The width shared by every break: the width factor times the total number of inflow faces
// (the third descriptor integer summed over all breaks), as a 32-bit product.
float compute_break_width(float width_factor, std::span<const BreakDescriptor> descriptors);

// Whether a value fits the field of the break file it goes to (else it would be written as
// asterisks that the simulator cannot read), and the range that fits, for messages. Series
// value `index` (from 1) opens a record when index is 1, 11, 21, ... and has a narrower field
// there; descriptor integer `index` (from 1) likewise when it is the first.
bool break_width_fits(float width);
std::string break_width_range();
bool series_value_fits(std::size_t index, float value);
std::string series_value_range(std::size_t index);
bool descriptor_value_fits(std::size_t index, int value);
std::string descriptor_value_range(std::size_t index);

// Writes the five tagged records of one break file on an open unit: the series length,
// the descriptor, the width, the times 0 .. m-1 and the series values.
void write_break_file(int unit, const BreakDescriptor& descriptor, float width,
                      std::span<const float> series);

}  // namespace dikeprep
