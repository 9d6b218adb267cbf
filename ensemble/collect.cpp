/*
 * Goes once through the planned scenarios, builds a table line for each and keeps the peak depth
 * raster of the finished ones for the maps. The first finished scenario sets the grid that later
 * ones must share, since the statistics are taken cell by cell. Everything is read before the
 * collect folder is touched, so a bad volume figure, a differing grid or an ensemble without a
 * finished scenario ends the work before any result is written.
 */
#include "ensemble/collect.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ensemble/depth_statistics.h"
#include "ensemble/file_write.h"
#include "ensemble/gis_maps.h"
#include "ensemble/peak_raster.h"
#include "ensemble/scenario_state.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

// The order must match the order in which collect_ensemble appends cells: three for the status,
// four volumes, three for the peak, then two from the run summary.
const std::vector<std::string> kSummaryColumns = {
    "status",    "exit_status",  "error",  "inflow_m3", "stored_m3", "outflow_m3",
    "pumped_m3", "peak_depth_m", "peak_I", "peak_J",    "steps",     "end_reason"};

// The whole text must be used up by strtod, so "1.5x" fails, and so do the asterisks Fortran
// writes when a number is too wide for its field. "nan" and "inf" do parse and are caught by
// isfinite.
bool is_finite_number(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// The four volume figures of the last record of FOR100.DAT (F8.3, 4F15.2) as written:
// inflow, stored, inflow less stored, pumped. Empty when the run left no record; a figure
// that is not a finite number is refused with the file, record and value.
std::vector<std::string> last_volume_record(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string last;
  long record = 0;
  long last_record = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the record number in the message is the line's place in the
    // file.
    ++record;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line).empty()) continue;
    last = line;
    last_record = record;
  }
  std::vector<std::string> volumes(4);
  // A record shorter than its first field gives four empty figures, the same as no record at all.
  if (last.size() < 8) return volumes;
  for (std::size_t v = 0; v < 4; ++v) {
    // Figure 1 starts at offset 8 + 15 = 23 and is reported as columns 24-38, counted from 1. A
    // record that ends early leaves the later figures empty.
    const std::size_t start = 8 + 15 * v;
    if (start >= last.size()) continue;
    volumes[v] = trim(last.substr(start, 15));
    if (volumes[v].empty() || is_finite_number(volumes[v])) continue;
    throw recordio::FatalError(shown_path(path) + " record " + std::to_string(last_record) +
                               " columns " + std::to_string(start + 1) + "-" +
                               std::to_string(start + 15) + ": volume " +
                               quoted_value(volumes[v]) + " is not a finite number");
  }
  return volumes;
}

// A missing summary, a missing key and a null all give an empty cell. Strings are taken out
// directly because dump would put JSON quotes around them.
std::string summary_text(const ScenarioState& state, const char* key) {
  if (!state.summary || !state.summary->contains(key)) return "";
  const nlohmann::json& value = (*state.summary)[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

// "failed" covers whatever ran without finishing, a stopped run included.
std::string status_word(const ScenarioState& state) {
  if (!state.ran) return "not run";
  return state.finished ? "finished" : "failed";
}

// The deepest cell of a peak raster: value and I (from the west) and J (from the south),
// the first in row order on ties.
std::vector<std::string> peak_cells(const PeakRaster& raster) {
  // Expects at least one cell. The strict comparison below is what keeps the first of equal
  // depths.
  std::size_t deepest = 0;
  for (std::size_t c = 1; c < raster.depth.size(); ++c) {
    if (raster.depth[c] > raster.depth[deepest]) deepest = c;
  }
  const int ncols = raster.header.ncols;
  const int row_from_north = static_cast<int>(deepest / static_cast<std::size_t>(ncols));
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", raster.depth[deepest]);
  // With 4 columns and 3 rows, cell 6 lies in row 1 from the north and column 2, both counted from
  // 0, which gives I = 3 and J = 3 - 1 = 2.
  return {value, std::to_string(static_cast<int>(deepest % ncols) + 1),
          std::to_string(raster.header.nrows - row_from_north)};
}

std::string csv_line(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    line.append(c ? "," : "").append(csv_cell(cells[c]));
  }
  return line + "\n";
}

}  // namespace

// collect_ensemble pairs these names by position with its lists of values and descriptions, so a
// change of order here needs the same change there.
std::vector<std::string> map_names(const CollectOptions& options) {
  return {"peak_depth_max", "peak_depth_mean", "peak_depth_q" + percent_label(options.quantile),
          "share_above_" + depth_label(options.threshold) + "m"};
}

std::size_t collect_ensemble(const Plan& plan, const CollectOptions& options) {
  std::vector<std::string> header = plan.columns;
  header.insert(header.end(), kSummaryColumns.begin(), kSummaryColumns.end());
  std::string table = csv_line(header);

  std::vector<DepthMap> maps;
  recordio::RasterHeader grid;
  std::string grid_owner;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const fs::path dir = plan.scenario_dir(i);
    const ScenarioState state = read_scenario_state(dir);
    std::vector<std::string> cells = plan.rows[i];
    cells.push_back(status_word(state));
    cells.push_back(state.ran ? std::to_string(state.exit_status) : "");
    cells.push_back(state.error);
    // Sized in advance, so that a scenario that has not finished still fills its columns with
    // empty cells and the line keeps its width.
    std::vector<std::string> volumes(4);
    std::vector<std::string> peak(3);
    if (state.finished) {
      volumes = last_volume_record(dir / "FOR100.DAT");
      PeakRaster raster = read_peak_raster(dir / "FOR080.DAT");
      if (maps.empty()) {
        grid = raster.header;
        grid_owner = plan.name(i);
      } else if (!same_grid(grid, raster.header)) {
        throw recordio::FatalError((dir / "FOR080.DAT").string() +
                                   ": grid differs from that of scenario " + quoted_value(grid_owner));
      }
      peak = peak_cells(raster);
      // The depths are moved out, so the peak has to be taken from the raster first. Positions in
      // maps count finished scenarios only and are not plan indices.
      maps.push_back(std::move(raster.depth));
    }
    cells.insert(cells.end(), volumes.begin(), volumes.end());
    cells.insert(cells.end(), peak.begin(), peak.end());
    cells.push_back(summary_text(state, "steps"));
    cells.push_back(summary_text(state, "end_reason"));
    table += csv_line(cells);
  }
  // Beyond this point there is at least one map and grid has been set, which the statistics and
  // the map files below rely on.
  if (maps.empty())
    throw recordio::FatalError("no scenario of " + quoted_path(plan.out) + " has finished");
  if (maps.size() < plan.size()) {
    std::fprintf(
        stderr,
        "floodens: warning: the maps leave out %zu of %zu scenarios that have not finished\n",
        plan.size() - maps.size(), plan.size());
  }

  const fs::path folder = plan.out / "collect";
  fs::create_directories(folder);
  write_file_checked(folder / "scenarios.csv", table);
  const DepthStatistics stats = depth_statistics(maps, options.quantile, options.threshold);
  const std::vector<std::string> names = map_names(options);
  const DepthMap* values[] = {&stats.maximum, &stats.mean, &stats.quantile, &stats.share_above};
  const char* descriptions[] = {"maximum peak depth (m)", "mean peak depth (m)",
                                "quantile of peak depth (m)",
                                "share of scenarios above the threshold"};
  for (std::size_t m = 0; m < names.size(); ++m) {
    write_map(folder / names[m], grid, *values[m], options.crs, descriptions[m]);
  }
  return maps.size();
}

}  // namespace floodens
