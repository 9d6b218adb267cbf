// The run-control fields a scenario may set, by the names the run-control file's records
// give them, and the rewriting of one field of a base run-control file in its record's
// own fixed layout. Every other byte of the file is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floodens {

enum class FieldKind { kInteger, kReal };

// One value of records R1 to R9 of the run-control file.
struct ControlField {
  const char* name;    // e.g. "rain_factor"
  int record;          // 1 .. 9: R1 .. R9
  const char* layout;  // the record's read layout, as the file uses it
  int value_index;     // 0 for the first value after the tag
  FieldKind kind;
  // Why the field cannot change between scenarios, or nullptr when it can.
  const char* fixed_because;
};

// The field called `name`, or nullptr when the run-control file has no such field.
const ControlField* find_control_field(std::string_view name);
const std::vector<ControlField>& control_fields();

// The text a field receives for `value` (already checked by check_field_value): exactly
// the field's width, formatted as its descriptor writes it.
struct FieldText {
  int line;    // 0-based line of the run-control file
  int column;  // 0-based first column
  std::string text;
};

// Checks `value` for the field: an integer or a plain decimal number that its descriptor
// holds without rounding, and the few values the simulator cannot run with. Returns an
// error text (lower-case, quoting the value) or nothing.
std::optional<std::string> check_field_value(const ControlField& field, std::string_view value);

// Where and how the checked `value` is written into the run-control file.
FieldText format_field(const ControlField& field, std::string_view value);

// The column "rain_multiplier": how much the rain and the point inflows are multiplied by.
// The model applies rain_factor twice (once to the series when it reads them, once more in
// every step's forcing), so the multiplier m is set as the rain_factor sqrt(m).
inline constexpr const char* kRainMultiplier = "rain_multiplier";

struct RainFactorText {
  std::string text;   // six characters for rain_factor's columns, e.g. "1.2247"
  double factor;      // the value the simulator reads from them
  double multiplier;  // factor x factor, what the rain is multiplied by
};

// The rain_factor for `multiplier` (a plain decimal number, 0 or more): its square root with
// as many decimals as the field's six columns hold (a value with a point carries its own
// decimals, so F6.2 reads "1.2247" as 1.2247). Returns an error text quoting the value when
// it is not such a number or its root does not fit.
std::optional<std::string> rain_factor_for_multiplier(std::string_view multiplier,
                                                      RainFactorText& result);

// A text file as lines, each with its own line end ("\n", "\r\n" or none for a last line
// without one), so that rewriting one line keeps every other byte.
struct TextLines {
  std::vector<std::string> content;
  std::vector<std::string> ends;
};
TextLines split_lines(std::string_view bytes);
std::string join_lines(const TextLines& lines);

// Writes `field` over its columns, padding a short line with blanks. Throws FatalError
// naming `file_label` when the file has no such line.
void apply_field(TextLines& lines, const FieldText& field, const std::string& file_label);

}  // namespace floodens
