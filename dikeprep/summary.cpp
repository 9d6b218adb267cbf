/*
 * Prints one closing line with the counts and the width, then every break file name on its own
 * indented line.
 */
#include "dikeprep/summary.h"

#include <cstdio>

namespace dikeprep {

void print_dikeprep_summary(const std::vector<std::string>& break_files, std::size_t series_values,
                            float width) {
  std::fprintf(stderr,
               "dikeprep: finished: %zu break file(s) written, each with %zu series values and "
               "a break width of %g m\n",
               break_files.size(), series_values, static_cast<double>(width));
  for (const std::string& name : break_files) {
    const std::size_t end = name.find_last_not_of(' ');
    // A name of blanks alone has no last character to cut at and prints as an empty entry.
    std::fprintf(stderr, "  %s\n", end == std::string::npos ? "" : name.substr(0, end + 1).c_str());
  }
  std::fflush(stderr);
}

}  // namespace dikeprep
