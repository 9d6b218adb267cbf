// Readers of the break control file, the dike list file and the descriptor table file.
#include "dikeprep/inputs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "dikeprep/break_file.h"
#include "recordio/free_form.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace dikeprep {
namespace {

// Ends the program with a message naming the file, its unit and the record at fault.
[[noreturn]] void fail_at_record(int unit, long record, const std::string& what) {
  throw recordio::FatalError(recordio::record_place(unit, record) + ": " + what);
}

// The shortest text that reads back as the same 32-bit real.
std::string format_real(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The text of a record of the file open on `unit`, found again from the file's start: the
// free-form read that failed on it keeps no copy. Only used to word an error message, so
// the unit is left wherever the reading stops.
std::string reread_record(int unit, long record) {
  static const recordio::Layout kRecordText("(A80)");
  const std::string name = recordio::unit_name(unit);
  recordio::close(unit);
  recordio::open(unit, name, recordio::Status::kOld);
  recordio::skip_records(unit, static_cast<int>(record - 1));
  std::string text(80, ' ');
  recordio::read(unit, kRecordText, text);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string read_file_name(int unit) {
  static const recordio::Layout kFileName("(A20)");
  std::string name(20, ' ');
  recordio::read(unit, kFileName, name);
  return name;
}

float read_width_factor(int unit) {
  float width_factor = 0.0f;
  recordio::read_free(unit, width_factor);
  return width_factor;
}

std::vector<std::string> read_dike_list(int unit) {
  static const recordio::Layout kSkipRecord("(1X)");
  static const recordio::Layout kCountRecord("(A2, I6)");
  // Three title lines and a line before the count, the same file the simulator reads.
  for (int title = 1; title <= 4; ++title) recordio::read(unit, kSkipRecord);
  std::string tag(2, ' ');
  int break_count = 0;
  recordio::read(unit, kCountRecord, tag, break_count);
  if (break_count < 0 || break_count > kMaxBreaks) {
    fail_at_record(unit, recordio::record_number(unit),
                   "break count \"" + std::to_string(break_count) + "\" is outside 0 to " +
                       std::to_string(kMaxBreaks));
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(break_count));
  for (int k = 1; k <= break_count; ++k) names.push_back(read_file_name(unit));
  return names;
}

std::vector<float> read_series(int unit) {
  std::vector<float> series;
  for (;;) {
    // A record with a slash or a null value leaves the destination unchanged: the NaN
    // marks that no number was read.
    float value = std::numeric_limits<float>::quiet_NaN();
    const recordio::ReadStatus status = recordio::try_read_free(unit, value);
    if (status == recordio::ReadStatus::kEnd) return series;
    if (status == recordio::ReadStatus::kBadValue || std::isnan(value)) {
      const long record = recordio::record_number(unit);
      fail_at_record(unit, record,
                     "series value " + std::to_string(series.size() + 1) +
                         " is not a number: " + recordio::quote_input(reread_record(unit, record)));
    }
    // A value beyond the 32-bit range reads as infinite and would be written as asterisks.
    if (!std::isfinite(value)) {
      const long record = recordio::record_number(unit);
      fail_at_record(unit, record,
                     "series value " + std::to_string(series.size() + 1) +
                         " is not finite: " + recordio::quote_input(reread_record(unit, record)));
    }
    const std::size_t index = series.size() + 1;
    if (!series_value_fits(index, value)) {
      const long record = recordio::record_number(unit);
      fail_at_record(unit, record,
                     "series value " + std::to_string(index) + " " +
                         recordio::quote_input(reread_record(unit, record)) + " is outside the " +
                         series_value_range(index) + " its field of the break files holds");
    }
    if (series.size() == static_cast<std::size_t>(kMaxSeriesValues)) {
      fail_at_record(unit, recordio::record_number(unit),
                     "series value " + std::to_string(series.size() + 1) + " " +
                         recordio::quote_input(format_real(value)) + " is more than the " +
                         std::to_string(kMaxSeriesValues) + " values a series holds");
    }
    series.push_back(value);
  }
}

std::vector<BreakDescriptor> read_descriptors(int unit, int count) {
  std::vector<BreakDescriptor> descriptors(static_cast<std::size_t>(count), BreakDescriptor{});
  for (BreakDescriptor& descriptor : descriptors) {
    recordio::read_free(unit, std::span<int>(descriptor));
    for (std::size_t k = 1; k <= descriptor.size(); ++k) {
      if (descriptor_value_fits(k, descriptor[k - 1])) continue;
      fail_at_record(unit, recordio::record_number(unit),
                     "descriptor value " + std::to_string(k) + " \"" +
                         std::to_string(descriptor[k - 1]) + "\" is outside the " +
                         descriptor_value_range(k) + " that record FB of a break file holds");
    }
  }
  return descriptors;
}

}  // namespace dikeprep
