// The conversion from start to end: the order of opens, reads and closes, then one break
// file per break.
#include "dikeprep/dikeprep.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "dikeprep/break_file.h"
#include "dikeprep/inputs.h"
#include "dikeprep/summary.h"
#include "recordio/file_roles.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace dikeprep {
namespace {

constexpr int kControlUnit = 34;      // break control file
constexpr int kDikeListUnit = 24;     // dike list file
constexpr int kTableUnit = 44;        // descriptor table file
constexpr int kNameFileUnit = 64;     // "dikeprep.txt"
constexpr int kFirstBreakUnit = 100;  // break file k is written on unit 100 + k

// The factor as the shortest text that reads back as the same 32-bit real.
std::string format_factor(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

void run_dikeprep(const DikeprepOptions& options) {
  using recordio::Status;
  const recordio::FileRoleCheck file_roles;

  recordio::open(kNameFileUnit, "dikeprep.txt", Status::kOld);
  const std::string control_name = read_file_name(kNameFileUnit);
  recordio::close(kNameFileUnit);

  recordio::open(kControlUnit, control_name, Status::kOld);
  const float width_factor = read_width_factor(kControlUnit);
  const std::string dike_list_name = read_file_name(kControlUnit);

  recordio::open(kDikeListUnit, dike_list_name, Status::kOld);
  const std::vector<std::string> break_file_names = read_dike_list(kDikeListUnit);
  recordio::close(kDikeListUnit);

  const std::string table_name = read_file_name(kControlUnit);
  const std::vector<float> series = read_series(kControlUnit);

  recordio::open(kTableUnit, table_name, Status::kOld);
  recordio::close(kControlUnit);
  const int break_count = static_cast<int>(break_file_names.size());
  const std::vector<BreakDescriptor> descriptors = read_descriptors(kTableUnit, break_count);
  recordio::close(kTableUnit);

  std::vector<recordio::NamedFile> outputs;
  for (int k = 1; k <= break_count; ++k) {
    outputs.push_back(
        {"break file " + std::to_string(k), break_file_names[static_cast<std::size_t>(k - 1)]});
  }
  recordio::check_planned_outputs(outputs);

  const float width = compute_break_width(width_factor, descriptors);
  // A factor near the top of the 32-bit range times the face count overflows; the record
  // would hold asterisks that the simulator reads as nothing sensible.
  if (!std::isfinite(width)) {
    throw recordio::FatalError(recordio::record_place(control_name, kControlUnit, 1) +
                               ": the width factor " +
                               recordio::quote_input(format_factor(width_factor)) +
                               " times the inflow faces of the breaks is not a finite width");
  }
  // Every break file holds the width in record FC; one that does not fit would be asterisks.
  if (!break_width_fits(width)) {
    throw recordio::FatalError(recordio::record_place(control_name, kControlUnit, 1) +
                               ": the width factor " +
                               recordio::quote_input(format_factor(width_factor)) +
                               " times the inflow faces of the breaks gives a width of " +
                               format_factor(width) + ", outside the " + break_width_range() +
                               " that record FC of a break file holds");
  }
  for (int k = 1; k <= break_count; ++k) {
    const int unit = kFirstBreakUnit + k;
    const auto index = static_cast<std::size_t>(k - 1);
    recordio::open(unit, break_file_names[index], Status::kUnknown);
    write_break_file(unit, descriptors[index], width, series);
    recordio::close(unit);
  }
  recordio::close_all();
  if (!options.quiet) print_dikeprep_summary(break_file_names, series.size(), width);
}

}  // namespace dikeprep
