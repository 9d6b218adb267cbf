/*
 * Maps the name of a run-control field to its place in a fixed-layout text file, checks a value
 * against the descriptor at that place, and overwrites just those columns. The static table gives
 * a field's record, layout and value index, and locate_value walks the parsed layout to turn them
 * into a line offset, a column and a descriptor. A value has to pass check_field_value before
 * format_field gets it, because formatting does no validation. The resulting FieldText goes to
 * apply_field, between split_lines and join_lines. The rain multiplier is converted apart from the
 * table, by a search for the most precise text that fits.
 */
#include "ensemble/control_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ensemble/text_util.h"
#include "recordio/fields.h"
#include "recordio/layout_program.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

// The leading "/" passes over the label line. After the two-character tag the first value is six
// columns wide and later ones eight, so value 0 starts at column 2 and value n from 1 on at column
// 8 x n, counted from 0.
constexpr const char* kR1 = "(/, A2, I6, 3I8)";
constexpr const char* kR2 = "(/, A2, F6.3, 9F8.3)";
constexpr const char* kR3 = "(/, A2, I6, 9I8)";
constexpr const char* kR4 = "(/, A2, F6.2, 9F8.4)";
constexpr const char* kR5 = "(/, A2, I6, 9I8)";
constexpr const char* kR6 = "(/, A2, F6.4, I8, 4F8.2)";
constexpr const char* kR7 = "(/, A2, I6, 4I8)";
constexpr const char* kR8 = "(/, A2, I6, 2I8, 2F8.2)";
constexpr const char* kR9 = "(/, A2, F6.2, 6F8.3)";

constexpr FieldKind kInt = FieldKind::kInteger;
constexpr FieldKind kReal = FieldKind::kReal;
constexpr const char* kShapesFiles =
    "it sets how many names the file list and the later run-control records hold";
constexpr const char* kCollectReadsRasters =
    "the ensemble reads peak depth from the raster form of FOR080.DAT";

// The kind must agree with the descriptor that the layout has at the value index:
// check_field_value chooses its check by kind, while format_op formats by descriptor. In R6, for
// example, index 1 falls on I8 and is an integer, while index 2 is the first of the four F8.2 and
// is a real.
const std::vector<ControlField> kFields = {
    {"interpolation_order", 1, kR1, 0, kInt, nullptr},
    {"snapshot_count", 1, kR1, 1, kInt, kShapesFiles},
    {"station_output_count", 1, kR1, 2, kInt, kShapesFiles},
    {"time_step", 2, kR2, 0, kReal, nullptr},
    {"theta", 2, kR2, 1, kReal, nullptr},
    {"report_interval", 2, kR2, 2, kReal, nullptr},
    {"minimum_depth", 2, kR2, 3, kReal, nullptr},
    {"structure_weight", 2, kR2, 4, kReal, nullptr},
    {"flow_limit", 2, kR2, 5, kReal, nullptr},
    {"cover_fraction_switch", 3, kR3, 0, kInt, nullptr},
    {"time_unit_code", 3, kR3, 1, kInt, nullptr},
    {"control_grid_switch", 3, kR3, 2, kInt, nullptr},
    {"boundary_code", 3, kR3, 3, kInt, nullptr},
    {"rain_factor", 4, kR4, 0, kReal, nullptr},
    {"dike_coefficient", 4, kR4, 1, kReal, nullptr},
    {"variogram_parameter", 4, kR4, 2, kReal, nullptr},
    {"loss_option", 4, kR4, 3, kReal, nullptr},
    {"wet_threshold", 4, kR4, 4, kReal, nullptr},
    {"grid_variant", 5, kR5, 0, kInt, nullptr},
    {"rain_mode", 5, kR5, 1, kInt, nullptr},
    {"output_mode", 5, kR5, 2, kInt, kCollectReadsRasters},
    {"roughness_switch", 5, kR5, 3, kInt, nullptr},
    {"kriging_switch", 5, kR5, 4, kInt, nullptr},
    {"station_index_flag", 5, kR5, 5, kInt, nullptr},
    {"coordinate_switch", 5, kR5, 6, kInt, nullptr},
    {"source_switch", 5, kR5, 7, kInt, nullptr},
    {"default_xman", 6, kR6, 0, kReal, nullptr},
    {"series_intervals", 6, kR6, 1, kInt, nullptr},
    {"start_time", 6, kR6, 2, kReal, nullptr},
    {"end_time", 6, kR6, 3, kReal, nullptr},
    {"slope_limit", 6, kR6, 4, kReal, nullptr},
    {"ground_level_limit", 6, kR6, 5, kReal, nullptr},
    {"station_record_variant", 7, kR7, 0, kInt, nullptr},
    {"river_grid_switch", 7, kR7, 1, kInt, nullptr},
    {"inner_boundary_switch", 7, kR7, 2, kInt, nullptr},
    {"pump_start_step", 8, kR8, 0, kInt, nullptr},
    {"pump_count", 8, kR8, 1, kInt, kShapesFiles},
    {"solver_index_limit", 8, kR8, 2, kInt, nullptr},
    {"pump_discharge_factor", 8, kR8, 3, kReal, nullptr},
    {"infiltration_final_rate", 9, kR9, 0, kReal, nullptr},
    {"infiltration_initial_rate", 9, kR9, 1, kReal, nullptr},
    {"infiltration_decay", 9, kR9, 2, kReal, nullptr},
    {"infiltration_time_scale", 9, kR9, 3, kReal, nullptr},
    {"infiltration_factor", 9, kR9, 4, kReal, nullptr},
};

// Each layout text parsed once.
const recordio::LayoutProgram& parsed_layout(const char* text) {
  // Inserting into a std::map leaves its existing elements in place, so the returned reference,
  // and the op pointers that FieldPlace takes from it, stay valid when further layouts are added.
  static std::map<std::string, recordio::Layout> cache;
  auto found = cache.find(text);
  if (found == cache.end()) found = cache.emplace(text, recordio::Layout::from_text(text)).first;
  return found->second.program();
}

// A data field of a record: the record within the layout's statement, its columns and its
// descriptor.
struct FieldPlace {
  // Lines passed by "/" before the field is reached: 1 for the layouts above.
  int record = 0;
  int column = 0;
  // Points into the cached layout, which owns it.
  const recordio::Op* op = nullptr;
};

// Walks a flat layout (no groups) to the descriptor of value `value_index` + 1, the tag
// being value 0.
FieldPlace locate_value(const recordio::LayoutProgram& program, int value_index) {
  FieldPlace place;
  // One more than value_index because the tag is consumed like a value. For report_interval, index
  // 2 of R2, three values are left: A2 moves to column 2, F6.3 to column 8 and the first F8.3 to
  // column 16, where the count is 0 and the second F8.3 is the field.
  int values_left = value_index + 1;
  for (const recordio::Op& op : program.ops) {
    switch (op.kind) {
      case recordio::OpKind::kRecordEnd:
        ++place.record;
        place.column = 0;
        continue;
      case recordio::OpKind::kSkip:
        place.column += op.width;
        continue;
      case recordio::OpKind::kTab:
        // Tab positions count from 1, columns here from 0.
        place.column = op.width - 1;
        continue;
      default:
        break;
    }
    if (!op.is_data()) continue;
    for (int r = 0; r < op.repeat; ++r) {
      if (values_left == 0) {
        place.op = &op;
        return place;
      }
      --values_left;
      place.column += op.width;
    }
  }
  // Reached when the index lies past the last descriptor: R1 holds the tag and four values, so
  // index 4 would end here.
  throw recordio::FatalError("record layout \"" + program.text + "\" has no field for value " +
                             std::to_string(value_index + 1));
}

// Stricter than strtod, which also takes exponents, "inf", "nan", hexadecimal and leading blanks.
// "-2", "1." and ".5" pass; "1e3", "." and an empty text do not.
bool is_plain_decimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::string quoted(std::string_view value) { return quoted_value(value); }

// Needs a non-empty value that has already been parsed successfully. A number too wide for the
// field comes back as asterisks, which both checks below search for.
std::string format_op(const recordio::Op& op, std::string_view value) {
  std::string text(static_cast<std::size_t>(op.width), ' ');
  if (op.kind == recordio::OpKind::kI) {
    long long integer = 0;
    // from_chars accepts a leading minus but not a plus.
    std::from_chars(value.data() + (value[0] == '+' ? 1 : 0), value.data() + value.size(), integer);
    recordio::format_integer(text.data(), op.width, integer);
  } else {
    recordio::format_fixed(text.data(), op.width, op.decimals,
                           std::strtod(std::string(value).c_str(), nullptr));
  }
  return text;
}

std::optional<std::string> check_integer(const recordio::Op& op, std::string_view value) {
  std::string_view digits = value;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  long long integer = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
  // Stopping before the end refuses "1.5" or "12x", and the error code refuses digits beyond the
  // range of long long.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return "expected an integer for " + op.text + ", got " + quoted(value);
  if (format_op(op, value).find('*') != std::string::npos)
    return "value " + quoted(value) + " does not fit " + op.text;
  return std::nullopt;
}

std::optional<std::string> check_real(const recordio::Op& op, std::string_view value) {
  if (!is_plain_decimal(value))
    return "expected a decimal number for " + op.text + ", got " + quoted(value);
  // Digits beyond what a double holds give infinity, which no field holds either.
  const std::string text = format_op(op, value);
  // The text is already known to be a plain decimal, so an infinity can only come from its size.
  if (!std::isfinite(std::strtod(std::string(value).c_str(), nullptr)) ||
      text.find('*') != std::string::npos)
    return "value " + quoted(value) + " does not fit " + op.text;
  // The field must hold the value as given: a value with more decimals than the descriptor
  // keeps would silently run a different scenario.
  recordio::RealText written;
  // Reads the formatted field back and compares numbers, not characters. With F6.3, "0.1250"
  // passes because the field still gives 0.125, while "0.0125" is refused because three decimals
  // cannot hold it.
  written.parse(text, op.decimals, 0);
  if (written.to_double() != std::strtod(std::string(value).c_str(), nullptr))
    return "value " + quoted(value) + " has more decimals than " + op.text + " holds";
  return std::nullopt;
}

// The values the simulator cannot run with at all: a time step of zero or less divides the
// simulated window, and a time unit code outside 0-3 leaves the seconds factor unset.
std::optional<std::string> check_domain(const ControlField& field, std::string_view value) {
  const std::string name = field.name;
  const double number = std::strtod(std::string(value).c_str(), nullptr);
  if (name == "time_step" && !(number > 0))
    return "time_step must be greater than 0, got " + quoted(value);
  // check_integer has already ensured a whole number, so the range alone leaves just the four
  // codes.
  if (name == "time_unit_code" && (number < 0 || number > 3))
    return "time_unit_code must be 0, 1, 2 or 3, got " + quoted(value);
  return std::nullopt;
}

}  // namespace

// For a multiplier of 1.5 the root is 1.224744...; five decimals give seven characters, four give
// "1.2247", which fits. The factor is then 1.2247 and the multiplier actually applied about
// 1.49989. The result is written only on success.
std::optional<std::string> rain_factor_for_multiplier(std::string_view multiplier,
                                                      RainFactorText& result) {
  if (multiplier.empty()) return "empty value";
  if (!is_plain_decimal(multiplier))
    return "expected a decimal number for the rain multiplier, got " + quoted(multiplier);
  const double m = std::strtod(std::string(multiplier).c_str(), nullptr);
  if (!(m >= 0) || !std::isfinite(m))
    return "rain_multiplier must be 0 or more, got " + quoted(multiplier);
  // rain_factor x rain_factor = m
  const double factor = std::sqrt(m);
  constexpr int kWidth = 6;
  // Goes from most decimals to fewest, so the first text that fits is the most precise one.
  for (int decimals = kWidth - 1; decimals >= 0; --decimals) {
    char text[64];
    // With no decimals left the point is still written, since without it F6.2 would take the last
    // two digits as decimals. A huge root is cut to the buffer's 63 characters, which is still too
    // long and is passed over below.
    std::snprintf(text, sizeof text, decimals > 0 ? "%.*f" : "%.*f.", decimals, factor);
    // Below 1 the leading zero gives its column to one more decimal (".70711").
    if (text[0] == '0' && text[1] == '.') std::memmove(text, text + 1, std::strlen(text));
    if (std::strlen(text) > static_cast<std::size_t>(kWidth)) continue;
    result.text = std::string(kWidth - std::strlen(text), ' ') + text;
    // Taken from the rounded text, not from the exact root, so the caller learns what the
    // simulator will really use.
    result.factor = std::strtod(text, nullptr);
    result.multiplier = result.factor * result.factor;
    return std::nullopt;
  }
  // Reached when even the form without decimals is too long, as for a root of 100000, whose
  // "100000." takes seven characters.
  return "rain_multiplier " + quoted(multiplier) + " needs a rain_factor of " +
         std::to_string(factor) + ", more than F6.2 holds";
}

const std::vector<ControlField>& control_fields() { return kFields; }

// The match is exact and case-sensitive. "rain_multiplier" is not in the table, so it gives
// nullptr here.
const ControlField* find_control_field(std::string_view name) {
  for (const ControlField& field : kFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Does not look at fixed_because; a caller that must refuse fixed fields has to test it
// separately.
std::optional<std::string> check_field_value(const ControlField& field, std::string_view value) {
  if (value.empty()) return "empty value";
  const FieldPlace place = locate_value(parsed_layout(field.layout), field.value_index);
  auto fault = field.kind == FieldKind::kInteger ? check_integer(*place.op, value)
                                                 : check_real(*place.op, value);
  if (fault) return fault;
  // Comes last because it converts the text without checking its form.
  return check_domain(field, value);
}

FieldText format_field(const ControlField& field, std::string_view value) {
  const FieldPlace place = locate_value(parsed_layout(field.layout), field.value_index);
  // Three title records, then per record R1, R2, ... a label line that the layout's "/"
  // passes over and the data line.
  const int label_line = 3 + 2 * (field.record - 1);
  return {label_line + place.record, place.column, format_op(*place.op, value)};
}

// "a\r\nb" gives the contents "a" and "b" with the ends "\r\n" and "". A final line end does not
// start another, empty line, and empty input gives no lines.
TextLines split_lines(std::string_view bytes) {
  TextLines lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      lines.content.emplace_back(bytes.substr(start));
      lines.ends.emplace_back();
      break;
    }
    std::size_t content_end = end;
    // The first test keeps the index from going below 0 when the file starts with an empty line.
    if (content_end > start && bytes[content_end - 1] == '\r') --content_end;
    lines.content.emplace_back(bytes.substr(start, content_end - start));
    lines.ends.emplace_back(bytes.substr(content_end, end + 1 - content_end));
    start = end + 1;
  }
  return lines;
}

// Needs content and ends to be of equal length, as split_lines leaves them.
std::string join_lines(const TextLines& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.content.size(); ++i) bytes += lines.content[i] + lines.ends[i];
  return bytes;
}

void apply_field(TextLines& lines, const FieldText& field, const std::string& file_label) {
  // The line counts from 0, the record number in the message from 1.
  if (field.line >= static_cast<int>(lines.content.size())) {
    throw recordio::FatalError(file_label + " record " + std::to_string(field.line + 1) +
                               ": the file ends before this run-control record");
  }
  std::string& line = lines.content[static_cast<std::size_t>(field.line)];
  const std::size_t end = static_cast<std::size_t>(field.column) + field.text.size();
  if (line.size() < end) line.resize(end, ' ');
  // Replaces as many characters as it removes, so the columns after the field do not shift.
  line.replace(static_cast<std::size_t>(field.column), field.text.size(), field.text);
}

}  // namespace floodens
