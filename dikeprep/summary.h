// The short summary dikeprep prints on standard error after a run: the break files written.
#pragma once

#include <string>
#include <vector>

namespace dikeprep {

void print_dikeprep_summary(const std::vector<std::string>& break_files, std::size_t series_values,
                            float width);

}  // namespace dikeprep
