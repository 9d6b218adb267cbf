/*
 * Turns a scenario table into checked Scenario records, or throws on the first fault, so a caller
 * never gets a partial table. The first line that is neither blank nor a comment becomes the
 * header and goes through check_header; each later one goes through read_row, which relies on the
 * column names having passed. The cells are checked against the control fields, the base case and
 * the files on disk. Replacement files are only recorded here, not copied.
 */
#include "ensemble/scenario_table.h"

#include <fstream>
#include <set>

#include "ensemble/text_util.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFilePrefix = "file:";

// Throws every fault that has a row, so the messages share one form. Rows arrive counted from 1
// and columns from 0; at() adds one, so column index 2 is reported as column 3.
class TableFault {
 public:
  explicit TableFault(const fs::path& table) : table_(shown_path(table)) {}
  [[noreturn]] void at(int row, std::size_t column, const std::string& column_name,
                       const std::string& message) const {
    throw recordio::FatalError(table_ + " row " + std::to_string(row) + " column " +
                               std::to_string(column + 1) + " (" + recordio::show_name(column_name) +
                               "): " + message);
  }
  [[noreturn]] void at_row(int row, const std::string& message) const {
    throw recordio::FatalError(table_ + " row " + std::to_string(row) + ": " + message);
  }

 private:
  std::string table_;
};

// With no slash, "." or "..", a target joined to the base folder names an entry directly inside
// it.
bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void check_header(int row, const std::vector<std::string>& columns, const CaseFiles& base,
                  const fs::path& base_dir, const TableFault& fault) {
  if (columns.empty() || columns[0] != "name")
    fault.at(row, 0, columns.empty() ? "" : columns[0], "the first column must be \"name\"");
  // Holds the names up to and including the current column, so a clash is reported at the later of
  // the two columns, whichever order they come in.
  std::set<std::string> seen;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& column = columns[c];
    if (!seen.insert(column).second) fault.at(row, c, column, "column given twice");
    if (c == 0) continue;
    if (column.starts_with(kFilePrefix)) {
      const std::string target = column.substr(kFilePrefix.size());
      if (!is_plain_file_name(target))
        fault.at(row, c, column, quoted_value(target) + " is not a plain file name");
      if (base.outputs.count(target))
        fault.at(row, c, column, quoted_value(target) + " is a file the simulator writes");
      if (!fs::is_regular_file(base_dir / target))
        fault.at(row, c, column, "the base case has no file " + quoted_value(target));
      continue;
    }
    // Handled before the field lookup because this column is set through rain_factor; read_row
    // makes the same exception.
    if (column == kRainMultiplier) {
      if (seen.count("rain_factor"))
        fault.at(row, c, column, "give rain_factor or rain_multiplier, not both");
      continue;
    }
    if (column == "rain_factor" && seen.count(kRainMultiplier))
      fault.at(row, c, column, "give rain_factor or rain_multiplier, not both");
    const ControlField* field = find_control_field(column);
    if (field == nullptr) fault.at(row, c, column, "unknown run-control field " + quoted_value(column));
    if (field->fixed_because != nullptr)
      fault.at(row, c, column,
               std::string("cannot vary between scenarios: ") + field->fixed_because);
  }
}

// Takes the cells by value and hands them on to the scenario at the end. The count must match the
// header exactly, so a trailing empty cell still needs its comma: under "name,rain_factor" the row
// "a," is accepted and "a" is not.
Scenario read_row(int row, std::vector<std::string> cells, const std::vector<std::string>& columns,
                  const fs::path& table_dir, const TableFault& fault) {
  if (cells.size() != columns.size()) {
    fault.at_row(row, "expected " + std::to_string(columns.size()) + " cells, got " +
                          std::to_string(cells.size()));
  }
  Scenario scenario;
  scenario.row = row;
  scenario.name = cells[0];
  if (!is_valid_scenario_name(scenario.name)) {
    fault.at(row, 0, columns[0],
             "scenario name " + quoted_value(scenario.name) +
                 " must be 1-64 letters, digits, \"_\", \"-\" or \".\" (not first)");
  }
  for (std::size_t c = 1; c < columns.size(); ++c) {
    const std::string& value = cells[c];
    // No setting is recorded, which leaves the base in force; the empty cell itself still stays in
    // scenario.cells.
    if (value.empty()) continue;
    if (columns[c].starts_with(kFilePrefix)) {
      // An absolute value replaces table_dir in the join. Normalising is purely textual:
      // "x/../b.dat" becomes "b.dat" without looking at x on disk.
      const fs::path source = (table_dir / value).lexically_normal();
      if (!fs::is_regular_file(source))
        fault.at(row, c, columns[c], "no such file " + quoted_value(value));
      scenario.files.push_back({columns[c].substr(kFilePrefix.size()), source});
      continue;
    }
    if (columns[c] == kRainMultiplier) {
      RainFactorText factor;
      if (auto message = rain_factor_for_multiplier(value, factor))
        fault.at(row, c, columns[c], *message);
      // Keeps both forms: the multiplier as typed and the rain_factor text derived from it.
      scenario.fields.push_back({find_control_field("rain_factor"), value, factor.text});
      scenario.rain_multiplier = factor;
      continue;
    }
    // Dereferenced without a null test because check_header has already refused unknown columns.
    const ControlField* field = find_control_field(columns[c]);
    if (auto message = check_field_value(*field, value)) fault.at(row, c, columns[c], *message);
    scenario.fields.push_back({field, value, ""});
  }
  // Must stay after the loop, since `value` refers into `cells`.
  scenario.cells = std::move(cells);
  return scenario;
}

}  // namespace

bool is_valid_scenario_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == '-') return false;
  // Explicit ranges keep the test independent of the locale; bytes of accented letters fail it.
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

ScenarioTable read_scenario_table(const fs::path& table, const CaseFiles& base,
                                  const fs::path& base_dir) {
  std::ifstream in(table);
  if (!in) throw recordio::FatalError("cannot open scenario table " + quoted_path(table));
  const TableFault fault(table);
  // Made absolute so that the sources built from it in read_row are absolute too.
  const fs::path table_dir = fs::absolute(table).parent_path();
  ScenarioTable result;
  std::set<std::string> names;
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    // Counted before any line is skipped, so the number matches a text editor's: a header after
    // two comment lines is row 3.
    ++row;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    // split_csv_line knows no quoting and would cut a quoted "a,b" into two cells, so quotes are
    // refused before splitting. Comment lines are already skipped and may contain them.
    if (text.find('"') != std::string::npos)
      fault.at_row(row, "quotes are not allowed in the table: " + quoted_value(text));
    std::vector<std::string> cells = split_csv_line(text);
    // Empty columns mean that no header has been seen yet; splitting yields at least one cell, so
    // this branch is taken once.
    if (result.columns.empty()) {
      check_header(row, cells, base, base_dir, fault);
      result.columns = std::move(cells);
      continue;
    }
    Scenario scenario = read_row(row, std::move(cells), result.columns, table_dir, fault);
    if (!names.insert(scenario.name).second)
      fault.at(row, 0, "name", "scenario name " + quoted_value(scenario.name) + " given twice");
    result.scenarios.push_back(std::move(scenario));
  }
  // Covers an empty file as well as a header without rows.
  if (result.scenarios.empty())
    throw recordio::FatalError(table.string() + ": the table holds no scenario");
  return result;
}

}  // namespace floodens
