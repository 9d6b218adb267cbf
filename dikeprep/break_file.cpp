// Writer of the break files and the width they share.
#include "dikeprep/break_file.h"

#include <cstdint>
#include <vector>

#include "recordio/recordio.h"

namespace dikeprep {

float compute_break_width(float width_factor, std::span<const BreakDescriptor> descriptors) {
  // The face counts are summed as integers first; 64 bits so that no count can overflow.
  std::int64_t face_total = 0;
  for (const BreakDescriptor& descriptor : descriptors) face_total += descriptor[2];
  return width_factor * static_cast<float>(face_total);
}

void write_break_file(int unit, const BreakDescriptor& descriptor, float width,
                      std::span<const float> series) {
  static const recordio::Layout kLengthRecord("(A2, I6)");
  static const recordio::Layout kDescriptorRecord("(A2, I6, 6I8)");
  static const recordio::Layout kWidthRecord("(A2, F6.0)");
  // Ten values per record; continuation records leave the tag columns blank.
  static const recordio::Layout kSeriesRecord("(A2, (T3, F6.1, 9F8.1))");

  const int series_length = static_cast<int>(series.size());
  // The points are numbered in the simulator's time unit: 0, 1, 2, ...
  std::vector<float> times(series.size());
  for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<float>(i);

  recordio::write(unit, kLengthRecord, "FA", series_length);
  recordio::write(unit, kDescriptorRecord, "FB", std::span<const int>(descriptor));
  recordio::write(unit, kWidthRecord, "FC", width);
  recordio::write(unit, kSeriesRecord, "FD", std::span<const float>(times));
  recordio::write(unit, kSeriesRecord, "FE", series);
}

}  // namespace dikeprep
