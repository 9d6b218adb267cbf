// Reading input records with their transcript: every record the simulator reads is written
// at once to the check file, with the layout it was read with unless a caller says otherwise.
#pragma once

#include <string>

#include "recordio/recordio.h"
#include "sheetflow/units.h"

namespace sheetflow {

// Reads one statement from `unit` and writes the same values to the check file.
template <class... Items>
void read_echoed(int unit, const recordio::Layout& layout, Items&&... items) {
  recordio::read(unit, layout, items...);
  recordio::write(kCheckUnit, layout, items...);
}

// Reads with one layout and echoes with another (a few records are shown with other
// decimals than they are read with).
template <class... Items>
void read_echoed_as(int unit, const recordio::Layout& layout, const recordio::Layout& echo,
                    Items&&... items) {
  recordio::read(unit, layout, items...);
  recordio::write(kCheckUnit, echo, items...);
}

// Reads the three title records that open every input file and echoes them.
inline void read_titles(int unit) {
  static const recordio::Layout kTitle("(A80)");
  std::string title(80, ' ');
  for (int k = 0; k < 3; ++k) read_echoed(unit, kTitle, title);
}

}  // namespace sheetflow
