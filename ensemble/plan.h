// Planning an ensemble: one run folder per scenario under <out>/scenarios/<name>, holding
// links to the base case's unchanged inputs, copies of the files the scenario replaces and
// its own run-control file when it sets run-control fields. The plan list
// <out>/plan.csv (the table as checked) tells "run" and "collect" what was planned.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ensemble/ensemble_file.h"
#include "ensemble/scenario_table.h"

namespace floodens {

// The planned scenarios as read back from plan.csv: the table's columns and, per
// scenario, its cells (name first).
struct Plan {
  std::filesystem::path out;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;

  std::size_t size() const { return rows.size(); }
  const std::string& name(std::size_t index) const { return rows[index][0]; }
  std::filesystem::path scenario_dir(std::size_t index) const;
};

// Checks everything (base case, table, output folder), then writes the run folders.
// Nothing is written when a check fails. Returns the number of scenarios; `notes`, when
// given, receives one line per scenario whose rain_multiplier was turned into a rain_factor.
std::size_t plan_ensemble(const EnsembleFile& ensemble,
                          std::vector<std::string>* notes = nullptr);

// The run-control file of a scenario: the base's (or its replacement's) bytes with the
// scenario's fields written over their columns.
std::string scenario_control_file(const std::string& base_bytes, const Scenario& scenario,
                                  const std::string& file_label);

// Reads <out>/plan.csv; a missing plan is a FatalError telling to run "floodens plan".
Plan read_plan(const std::filesystem::path& out);

}  // namespace floodens
