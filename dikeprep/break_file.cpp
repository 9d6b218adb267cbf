// Writer of the break files and the width they share.
#include "dikeprep/break_file.h"

#include <cstdint>
#include <vector>

#include "recordio/fields.h"
#include "recordio/recordio.h"

namespace dikeprep {
namespace {

// The field widths of the layouts below: FC (F6.0), FD/FE (F6.1 then 9F8.1 a record),
// FB (I6 then 6I8).
constexpr int kWidthField = 6;
constexpr int kFirstSeriesField = 6;
constexpr int kSeriesField = 8;
constexpr int kFirstDescriptorField = 6;
constexpr int kDescriptorField = 8;
constexpr std::size_t kSeriesPerRecord = 10;

int series_field(std::size_t index) {
  return (index - 1) % kSeriesPerRecord == 0 ? kFirstSeriesField : kSeriesField;
}
int descriptor_field(std::size_t index) {
  return index == 1 ? kFirstDescriptorField : kDescriptorField;
}

}  // namespace

bool break_width_fits(float width) { return recordio::fits_fixed(kWidthField, 0, width); }
std::string break_width_range() { return recordio::fixed_range(kWidthField, 0); }
bool series_value_fits(std::size_t index, float value) {
  return recordio::fits_fixed(series_field(index), 1, value);
}
std::string series_value_range(std::size_t index) {
  return recordio::fixed_range(series_field(index), 1);
}
bool descriptor_value_fits(std::size_t index, int value) {
  return recordio::fits_integer(descriptor_field(index), value);
}
std::string descriptor_value_range(std::size_t index) {
  return recordio::integer_range(descriptor_field(index));
}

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
