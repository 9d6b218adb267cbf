/*
 * Turns a scenario table into run folders and reads the resulting list back. plan_ensemble first
 * reads the case and the table and tries out the control-file edits, then clears the earlier
 * plan's results, writes one folder per scenario and writes plan.csv last. That file is the link
 * to later commands: its row order gives each scenario its index, and read_plan refuses a folder
 * without it.
 */
#include "ensemble/plan.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ensemble/file_write.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlanFile = "plan.csv";
constexpr const char* kScenarioFolder = "scenarios";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw recordio::FatalError("cannot read " + quoted_path(path));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) { write_file_checked(path, bytes); }

// An output folder may be new, empty, or one that an earlier plan wrote.
void check_out_folder(const fs::path& out) {
  if (!fs::exists(out)) return;
  if (!fs::is_directory(out))
    throw recordio::FatalError("output folder " + quoted_path(out) + " is not a folder");
  // Without plan.csv, a scenarios or collect folder may be what an interrupted plan left; it is
  // refused here, not deleted.
  if (fs::exists(out / kPlanFile) || fs::is_empty(out)) return;
  if (fs::exists(out / kScenarioFolder) || fs::exists(out / "collect")) {
    throw recordio::FatalError("output folder " + quoted_path(out) +
                               " holds scenarios without a plan.csv; remove it first");
  }
}

bool replaces(const Scenario& scenario, const std::string& name) {
  for (const FileReplacement& file : scenario.files) {
    if (file.target == name) return true;
  }
  return false;
}

bool is_read_and_written(const std::string& name) {
  for (const std::string& shared : read_write_names()) {
    if (name == shared) return true;
  }
  return false;
}

// The scenario's own case files: its replacements where it has them, the base's otherwise.
CaseFiles scenario_case_files(const Scenario& scenario, const fs::path& base_dir) {
  // The callback maps each name that read_case_files asks for to a path, so a replaced entry file
  // is read from the scenario's own source.
  return read_case_files([&](const std::string& name) {
    for (const FileReplacement& file : scenario.files) {
      if (file.target == name) return file.source;
    }
    return base_dir / name;
  });
}

// Links to the base's files that the scenario's run only reads; every file that the run may
// write (an output of the base's file list or of the scenario's own, or a file read and
// written) is the scenario's own, so that no write can reach the base case.
void write_scenario(const fs::path& dir, const Scenario& scenario, const fs::path& base_dir,
                    const CaseFiles& base, const CaseFiles& own) {
  fs::create_directories(dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(base_dir)) {
    const std::string name = entry.path().filename().string();
    // A replaced file must not be linked here: the copy further down would follow the link and
    // overwrite the base's file.
    if (!entry.is_regular_file() || replaces(scenario, name)) continue;
    if (base.is_output(name) || own.is_output(name)) continue;
    if (name == base.control_file && !scenario.fields.empty()) continue;
    if (is_read_and_written(name)) {
      fs::copy_file(entry.path(), dir / name);
      continue;
    }
    // A symbolic link's relative target is looked up from the link's own folder, so the path is
    // made absolute first.
    fs::create_symlink(fs::canonical(entry.path()), dir / name);
  }
  for (const FileReplacement& file : scenario.files) {
    fs::copy_file(file.source, dir / file.target, fs::copy_options::overwrite_existing);
  }
  if (scenario.fields.empty()) return;
  const fs::path control = dir / base.control_file;
  // The control file is in the run folder by now when the scenario replaces it; the fields are
  // then applied to that copy, otherwise to the base's file.
  const fs::path source = fs::exists(control) ? control : base_dir / base.control_file;
  const std::string bytes = read_bytes(source);
  const std::string changed = scenario_control_file(bytes, scenario, source.string());
  fs::remove(control);
  write_bytes(control, changed);
}

// Header first, then the scenarios in table order. A scenario's place among these rows is the
// index that local runs and the job array use.
std::string plan_csv(const ScenarioTable& table) {
  std::string text;
  auto add_line = [&text](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) text += (c ? "," : "") + cells[c];
    text += "\n";
  };
  add_line(table.columns);
  for (const Scenario& scenario : table.scenarios) add_line(scenario.cells);
  return text;
}

}  // namespace

fs::path Plan::scenario_dir(std::size_t index) const { return out / kScenarioFolder / name(index); }

std::string scenario_control_file(const std::string& base_bytes, const Scenario& scenario,
                                  const std::string& file_label) {
  TextLines lines = split_lines(base_bytes);
  for (const FieldSetting& setting : scenario.fields) {
    FieldText field = format_field(*setting.field, setting.value);
    // A ready text, when the setting has one, takes the place of the text formatted from the
    // value.
    if (!setting.text.empty()) field.text = setting.text;
    apply_field(lines, field, file_label);
  }
  return join_lines(lines);
}

std::size_t plan_ensemble(const EnsembleFile& ensemble, std::vector<std::string>* notes) {
  const CaseFiles base = read_case_files(ensemble.base);
  const ScenarioTable table = read_scenario_table(ensemble.table, base, ensemble.base);
  // Every scenario's own entry files and control file are read before anything is written,
  // so that a damaged record stops the plan with nothing half done.
  std::vector<CaseFiles> own;
  for (const Scenario& scenario : table.scenarios) {
    // One entry per scenario, pushed before the `continue` below, because the writing loop pairs
    // own[i] with scenarios[i].
    own.push_back(scenario.files.empty() ? base : scenario_case_files(scenario, ensemble.base));
    if (scenario.fields.empty()) continue;
    // The same source that write_scenario will pick: the replacement if there is one, else the
    // base's file.
    fs::path source = ensemble.base / base.control_file;
    for (const FileReplacement& file : scenario.files) {
      if (file.target == base.control_file) source = file.source;
    }
    // The result is dropped; the call is made for the errors it throws.
    scenario_control_file(read_bytes(source), scenario, source.string());
  }
  check_out_folder(ensemble.out);

  fs::create_directories(ensemble.out);
  // Removed first and written last, so plan.csv stands only beside a complete set of run folders.
  // If writing stops halfway, read_plan finds no plan.
  fs::remove(ensemble.out / kPlanFile);
  // the results of an earlier plan go with it: maps of other scenarios would mislead
  fs::remove_all(ensemble.out / kScenarioFolder);
  fs::remove_all(ensemble.out / "collect");
  fs::remove_all(ensemble.out / "slurm");
  for (std::size_t i = 0; i < table.scenarios.size(); ++i) {
    const Scenario& scenario = table.scenarios[i];
    // The scenarios folder was cleared above; create_symlink would fail on a name that already
    // exists.
    write_scenario(ensemble.out / kScenarioFolder / scenario.name, scenario, ensemble.base, base,
                   own[i]);
  }
  write_bytes(ensemble.out / kPlanFile, plan_csv(table));
  if (notes == nullptr) return table.scenarios.size();
  for (const Scenario& scenario : table.scenarios) {
    for (const FieldSetting& setting : scenario.fields) {
      if (setting.text.empty() || !scenario.rain_multiplier) continue;
      char line[256];
      // snprintf cuts a longer note to 255 characters.
      std::snprintf(line, sizeof line,
                    "%s: rain_multiplier %s is rain_factor %s (the rain multiplied by %.6g)",
                    scenario.name.c_str(), setting.value.c_str(), trim(setting.text).c_str(),
                    scenario.rain_multiplier->multiplier);
      notes->push_back(line);
    }
  }
  return table.scenarios.size();
}

Plan read_plan(const fs::path& out) {
  std::ifstream in(out / kPlanFile);
  if (!in) {
    throw recordio::FatalError("no plan in " + quoted_path(out) +
                               " (plan.csv missing): run \"floodens plan\" first");
  }
  Plan plan;
  plan.out = out;
  std::string line;
  long record = 0;
  while (std::getline(in, line)) {
    // Blank lines count too, so the number in the error is the line's place in the file.
    ++record;
    if (line.empty()) continue;
    std::vector<std::string> cells = split_csv_line(line);
    if (plan.columns.empty()) {
      plan.columns = std::move(cells);
      continue;
    }
    // columns is not empty here, so equal sizes mean that cells[0] exists. The name is checked
    // because scenario_dir makes a path of it.
    if (cells.size() != plan.columns.size() || !is_valid_scenario_name(cells[0])) {
      throw recordio::FatalError(shown_path(out / kPlanFile) + " record " + std::to_string(record) +
                                 ": damaged line " + quoted_value(line));
    }
    plan.rows.push_back(std::move(cells));
  }
  return plan;
}

}  // namespace floodens
