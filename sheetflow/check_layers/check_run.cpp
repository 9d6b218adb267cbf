/*
 * Carries a check from the inputs to the printed summary. check_sheetflow runs the set-up into a
 * Model, collects its features, looks for a coordinate system beside the grid file and hands both
 * to write_geopackage; the text summary comes last and is built from the same features. All paths
 * are relative, so the work depends on the current directory, where 2-d.dat is read too. Failures
 * leave as exceptions, and because the old layers file is removed before the set-up starts, the
 * order of the steps in check_sheetflow matters.
 */
#include "sheetflow/check_layers/check_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "recordio/file_roles.h"
#include "recordio/message_text.h"
#include "recordio/output_folder.h"
#include "recordio/recordio.h"
#include "sheetflow/check_layers/gpkg_writer.h"
#include "sheetflow/run/driver.h"
#include "sheetflow/run/entry.h"
#include "sheetflow/solver/sweeps.h"

namespace sheetflow::check_layers {

namespace {

constexpr const char* kCheckFolder = "check";
constexpr const char* kSetupFolder = "check/setup";
constexpr const char* kLayersFile = "check/check.gpkg";

// Cuts spaces and carriage returns off the end only; leading blanks stay. A text of nothing else
// gives an empty string, since find_last_not_of then returns npos.
std::string trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \r");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Line `n` (from 1) of a text file, cut to the 20 columns a file name takes; empty when the
// file or the line is missing (the set-up has read both by the time this is asked).
std::string name_on_line(const std::string& file, int n) {
  std::ifstream in(file);
  std::string line;
  // Each pass overwrites `line`, so n = 2 leaves the second line in it.
  for (int k = 0; k < n; ++k) {
    if (!std::getline(in, line)) return {};
  }
  return trimmed(line.substr(0, 20));
}

void make_folders() {
  for (const char* folder : {kCheckFolder, kSetupFolder}) {
    std::error_code error;
    // create_directories sets no error for a folder that is already there, so a repeated check
    // passes.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
      throw recordio::FatalError("cannot make the folder " + recordio::quote_input(folder) +
                                 " for the check layers: " + error.message());
    }
  }
}

// Takes two numbers for every pattern. One with a single conversion, such as "%.3f s", ignores the
// second, which the caller fills with 0.0.
std::string format(const char* pattern, double a, double b) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// "weir 3, culvert 1" from the kinds of the features, in a fixed order.
template <class Features, class KeyOf>
std::string count_by(const Features& features, const std::vector<std::string>& order, KeyOf key) {
  // Kinds weir, culvert, weir with the order wall, weir, gate, culvert, opening give "weir 2,
  // culvert 1". A key that `order` lacks is counted but not printed, so a new kind has to be added
  // to the caller's list as well.
  std::map<std::string, int> counts;
  for (const auto& f : features) ++counts[key(f)];
  std::string text;
  for (const std::string& name : order) {
    if (counts[name] == 0) continue;
    if (!text.empty()) text += ", ";
    text += name + " " + std::to_string(counts[name]);
  }
  return text.empty() ? "none" : text;
}

const char* time_unit_name(int code) {
  static const char* const kNames[] = {"day", "hour", "minute", "second"};
  return code >= 0 && code <= 3 ? kNames[code] : "?";
}

}  // namespace

GridCrs find_grid_crs(const std::string& grid_name) {
  if (grid_name.empty()) return {};
  const std::filesystem::path grid(grid_name);
  std::filesystem::path stem = grid;
  stem.replace_extension(".prj");
  // The name with its extension replaced goes first. The first file that opens ends the search,
  // whatever it holds.
  for (const std::filesystem::path& prj : {stem, std::filesystem::path(grid_name + ".prj")}) {
    std::ifstream in(prj);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return {trimmed(text.str()), prj.string()};
  }
  return {};
}

std::string check_summary(const Model& model, const CheckFeatures& f, const GridCrs& crs,
                          const std::string& layers_path) {
  const RunControl& rc = model.rc;
  std::ostringstream out;
  out << "sheetflow --check: the model can run; nothing was simulated\n";
  out << "  grid         " << rc.ncols << " x " << rc.nrows << " cells of "
      << format("%.2f x %.2f m", rc.cell_dx, rc.cell_dy) << ", lower-left corner "
      << format("%.2f, %.2f", rc.xllcorner, rc.yllcorner) << "\n";
  out << "  coordinates  " << (crs.wkt.empty() ? "no coordinate system (no .prj beside the grid file)"
                                                : "from " + crs.source)
      << "\n";
  // For an empty range minmax_element returns end iterators, which must not be dereferenced, so a
  // model without cells gets its own line.
  if (!f.cells.empty()) {
    const auto [lo, hi] = std::minmax_element(
        f.cells.begin(), f.cells.end(), [](auto& a, auto& b) { return a.ground < b.ground; });
    const auto [nlo, nhi] = std::minmax_element(
        f.cells.begin(), f.cells.end(), [](auto& a, auto& b) { return a.roughness < b.roughness; });
    const auto covered = std::count_if(f.cells.begin(), f.cells.end(),
                                       [](auto& c) { return c.cover > 0.0; });
    out << "  model cells  " << f.cells.size() << ", ground "
        << format("%.2f .. %.2f m", lo->ground, hi->ground) << ", roughness "
        << format("%.3f .. %.3f", nlo->roughness, nhi->roughness) << ", " << covered
        << " with cover\n";
  } else {
    out << "  model cells  none\n";
  }
  // A face with both a weir and a culvert has two features and adds one to each count.
  out << "  structures   "
      << count_by(f.structures, {"wall", "weir", "gate", "culvert", "opening"},
                  [](auto& s) { return s.kind; })
      << " (faces)\n";
  out << "  open faces   "
      << count_by(f.open_faces, {"west", "east", "south", "north"}, [](auto& o) { return o.side; })
      << "\n";
  out << "  stations     " << f.stations.size() << ", pumps " << f.pumps.size() << ", gauges "
      << f.gauges.size() << ", point inflows " << f.inflows.size() << "\n";
  out << "  breaks       " << rc.dike_flag << " (" << f.break_faces.size() << " faces)\n";
  out << "  steps        " << rc.first_step << " .. " << rc.last_step << " of "
      << format("%.3f s", model.driver.initial_time_step, 0.0) << ", time unit "
      << time_unit_name(rc.time_unit_code) << ", rain mode " << rc.rain_mode << "\n";
  out << "  layers       " << layers_path << "; the set-up's own files in " << kSetupFolder
      << "/\n";
  return out.str();
}

void check_sheetflow(const RunOptions& options) {
  make_folders();
  // Layers of an earlier check must not survive a check that fails.
  std::remove(kLayersFile);
  const recordio::FileRoleCheck file_roles;
  auto model = std::make_unique<Model>();
  {
    // The block bounds the life of `outputs`: it is destroyed after close_all() and before the
    // layers are written.
    const recordio::OutputFolder outputs(kSetupFolder);
    open_run(*model, options);
    prepare_steps(*model);
    // The sweeps' tables are the last thing built before the first step.
    (void)build_sweep_tables(*model);
    recordio::close_all();
  }
  const CheckFeatures features = collect_check_features(*model);
  const GridCrs crs = find_grid_crs(name_on_line(name_on_line("2-d.dat", 1), 2));
  write_geopackage(features, model->rc, kLayersFile, crs.wkt);
  // Quiet drops the summary only; the layers are already written.
  if (options.quiet) return;
  const std::string summary = check_summary(*model, features, crs, kLayersFile);
  std::fputs(summary.c_str(), stderr);
}

}  // namespace sheetflow::check_layers
