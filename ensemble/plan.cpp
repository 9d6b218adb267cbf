/*
 * Turns a base case and a scenario table into run folders, and reads the list of them back.
 * plan_ensemble reads its inputs and tries out each changed control file in memory, then clears
 * the output folder, writes the scenario folders and finally plan.csv. read_plan rebuilds the rows
 * from that list, and Plan finds a scenario's folder by its name.
 */
#include "ensemble/plan.h"

#include <fstream>
#include <sstream>

#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlanFile = "plan.csv";
constexpr const char* kScenarioFolder = "scenarios";

std::string read_bytes(const fs::path& path) {
  // Binary mode keeps the line ends as they are, which split_lines needs to carry them over
  // unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw recordio::FatalError("cannot read \"" + path.string() + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Closing before the test flushes the buffer, so a full disk is noticed here.
  out.close();
  if (!out) throw recordio::FatalError("cannot write \"" + path.string() + "\"");
}

// An output folder may be new, empty, or one that an earlier plan wrote.
void check_out_folder(const fs::path& out) {
  if (!fs::exists(out)) return;
  if (!fs::is_directory(out))
    throw recordio::FatalError("output folder \"" + out.string() + "\" is not a folder");
  // plan.csv marks the folder as the work of an earlier plan, whose results plan_ensemble may then
  // delete.
  if (fs::exists(out / kPlanFile) || fs::is_empty(out)) return;
  if (fs::exists(out / kScenarioFolder) || fs::exists(out / "collect")) {
    throw recordio::FatalError("output folder \"" + out.string() +
                               "\" holds scenarios without a plan.csv; remove it first");
  }
}

bool replaces(const Scenario& scenario, const std::string& name) {
  for (const FileReplacement& file : scenario.files) {
    if (file.target == name) return true;
  }
  return false;
}

void write_scenario(const fs::path& dir, const Scenario& scenario, const fs::path& base_dir,
                    const CaseFiles& base) {
  fs::create_directories(dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(base_dir)) {
    const std::string name = entry.path().filename().string();
    // Base outputs are left out, since a run writing to such a link would write into the base
    // folder. Replaced files are copied in below.
    if (!entry.is_regular_file() || base.outputs.count(name) || replaces(scenario, name)) continue;
    // With fields to set, the scenario gets a control file of its own. Skipping the link also
    // means that a control file found in dir further down can only be a replacement.
    if (name == base.control_file && !scenario.fields.empty()) continue;
    // A relative link target would be resolved from the scenario folder, so the link gets the
    // absolute path.
    fs::create_symlink(fs::canonical(entry.path()), dir / name);
  }
  for (const FileReplacement& file : scenario.files) {
    fs::copy_file(file.source, dir / file.target, fs::copy_options::overwrite_existing);
  }
  if (scenario.fields.empty()) return;
  const fs::path control = dir / base.control_file;
  // Fields are written over the replacement when the scenario has one, else over the base file.
  // The copies must therefore be made before this step.
  const fs::path source = fs::exists(control) ? control : base_dir / base.control_file;
  const std::string bytes = read_bytes(source);
  const std::string changed = scenario_control_file(bytes, scenario, source.string());
  fs::remove(control);
  write_bytes(control, changed);
}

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

// Must name the same folder that plan_ensemble passes to write_scenario.
fs::path Plan::scenario_dir(std::size_t index) const { return out / kScenarioFolder / name(index); }

std::string scenario_control_file(const std::string& base_bytes, const Scenario& scenario,
                                  const std::string& file_label) {
  TextLines lines = split_lines(base_bytes);
  // Each text has exactly its field's width, so one setting does not shift the columns of the
  // next.
  for (const FieldSetting& setting : scenario.fields) {
    apply_field(lines, format_field(*setting.field, setting.value), file_label);
  }
  return join_lines(lines);
}

std::size_t plan_ensemble(const EnsembleFile& ensemble) {
  const CaseFiles base = read_case_files(ensemble.base);
  const ScenarioTable table = read_scenario_table(ensemble.table, base, ensemble.base);
  // Every control file a scenario will get is built before anything is written, so that a
  // damaged base record stops the plan with nothing half done.
  for (const Scenario& scenario : table.scenarios) {
    if (scenario.fields.empty()) continue;
    fs::path source = ensemble.base / base.control_file;
    for (const FileReplacement& file : scenario.files) {
      // Follows the same choice of source as write_scenario, with the replacement before the base
      // file.
      if (file.target == base.control_file) source = file.source;
    }
    // The result is dropped; the call is made for the errors it throws.
    scenario_control_file(read_bytes(source), scenario, source.string());
  }
  check_out_folder(ensemble.out);

  fs::create_directories(ensemble.out);
  // The list goes first and is written last. A plan that breaks off in between leaves no plan.csv,
  // so read_plan refuses the folder, and check_out_folder asks for its removal if scenario folders
  // remain.
  fs::remove(ensemble.out / kPlanFile);
  // the results of an earlier plan go with it: maps of other scenarios would mislead
  fs::remove_all(ensemble.out / kScenarioFolder);
  fs::remove_all(ensemble.out / "collect");
  fs::remove_all(ensemble.out / "slurm");
  for (const Scenario& scenario : table.scenarios) {
    write_scenario(ensemble.out / kScenarioFolder / scenario.name, scenario, ensemble.base, base);
  }
  write_bytes(ensemble.out / kPlanFile, plan_csv(table));
  return table.scenarios.size();
}

Plan read_plan(const fs::path& out) {
  std::ifstream in(out / kPlanFile);
  if (!in) {
    throw recordio::FatalError("no plan in \"" + out.string() +
                               "\" (plan.csv missing): run \"floodens plan\" first");
  }
  Plan plan;
  plan.out = out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells = split_csv_line(line);
    // The first line that is not empty gives the column names.
    if (plan.columns.empty()) {
      plan.columns = std::move(cells);
      continue;
    }
    // The count is compared first, which ensures that cells[0] exists. The name is checked again
    // because scenario_dir makes a path of it.
    if (cells.size() != plan.columns.size() || !is_valid_scenario_name(cells[0])) {
      throw recordio::FatalError((out / kPlanFile).string() + ": damaged line \"" + line + "\"");
    }
    plan.rows.push_back(std::move(cells));
  }
  return plan;
}

}  // namespace floodens
