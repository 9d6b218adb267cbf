// Readers of dikeprep's inputs. Each works on a unit that the caller has opened, so that
// the order of opens, reads and closes stays in one place (dikeprep.cpp).
#pragma once

#include <string>
#include <vector>

#include "dikeprep/break_file.h"

namespace dikeprep {

// Capacities of the converter's tables.
inline constexpr int kMaxBreaks = 100;
inline constexpr int kMaxSeriesValues = 100;

// Reads one (A20) record: a file name of 20 characters, blank-padded.
std::string read_file_name(int unit);

// Reads the width factor: the first value of the next record, free-form; the rest of the
// record is ignored.
float read_width_factor(int unit);

// Reads a dike list file from its start: four records skipped, the count record (A2, I6),
// then one (A20) break file name per break. Refuses a count outside 0 .. kMaxBreaks.
std::vector<std::string> read_dike_list(int unit);

// Reads the discharge series, one free-form real per record, until the end of the file.
// Refuses a record that holds no number and more than kMaxSeriesValues values.
std::vector<float> read_series(int unit);

// Reads `count` break descriptors, one free-form read of seven integers each (a read may
// run over several records; each starts on a new record).
std::vector<BreakDescriptor> read_descriptors(int unit, int count);

}  // namespace dikeprep
