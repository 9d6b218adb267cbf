// The scenario table: a CSV file with a header of column names and one row per scenario.
//
//   name,      rain_factor, file:break1.dat
//   rain1_a,   1.00,
//   rain2_b,   2.00,        breaks/wide.dat
//
// Column "name" comes first. Every other column is a run-control field by its name
// (control_fields.h), "rain_multiplier" (what the rain is multiplied by, set through
// rain_factor; not together with a rain_factor column) or "file:NAME", a file of the base case that the scenario replaces
// with the file given (relative to the table's folder). An empty cell keeps the base's
// value or file. Lines that start with "#" and blank lines are skipped; cells are trimmed
// and never quoted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/case_files.h"
#include "ensemble/control_fields.h"

namespace floodens {

struct FieldSetting {
  const ControlField* field;
  std::string value;  // as the table gives it
  std::string text;   // the field's columns when not formatted from `value` (rain_multiplier)
};

struct FileReplacement {
  std::string target;            // name of the base case's file
  std::filesystem::path source;  // absolute
};

struct Scenario {
  std::string name;
  int row = 0;                       // line of the table, counted from 1
  std::vector<std::string> cells;    // every cell of the row, in column order
  std::vector<FieldSetting> fields;  // the non-empty field cells
  std::vector<FileReplacement> files;
  std::optional<RainFactorText> rain_multiplier;  // the rain_factor a rain_multiplier gave
};

struct ScenarioTable {
  std::vector<std::string> columns;  // header cells
  std::vector<Scenario> scenarios;
};

// Reads and checks the whole table against the base case: every column name, scenario
// name and value. The first fault is a FatalError naming the table, row and column.
ScenarioTable read_scenario_table(const std::filesystem::path& table, const CaseFiles& base,
                                  const std::filesystem::path& base_dir);

// Checks a scenario name: letters, digits, "_", "-" and "." (not first), at most 64.
bool is_valid_scenario_name(const std::string& name);

}  // namespace floodens
