/*
 * Follows the chain of names in a case folder: "2-d.dat" gives the file list, the list's first
 * record gives the run-control file, and that file's record R1 tells how many more names to take
 * from the list. The list therefore stays open, at its sixth record, while the control file is
 * read. The set of outputs joins the fixed names, the snapshot and station names of the list, and
 * the names derived from each snapshot by prefix.
 */
#include "ensemble/case_files.h"

#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

constexpr int kEntryUnit = 9;
constexpr int kListUnit = 89;
constexpr int kControlUnit = 20;

std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each call takes the next record of the unit, so the order of the calls must match the order of
// the names in the file.
std::string read_name(int unit) {
  static const recordio::Layout kName("(A20)");
  std::string name(20, ' ');
  recordio::read(unit, kName, name);
  return trim_right(name);
}

// Opens `name` of the case for reading; a name that leaves the case folder is refused,
// since every input of a scenario must be one of the case's own files.
void open_case_file(int unit, const fs::path& case_dir, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    throw recordio::FatalError(recordio::unit_name(kListUnit) + ": file name \"" + name +
                               "\" is not a plain file name of the case folder");
  }
  recordio::open(unit, (case_dir / name).string(), recordio::Status::kOld);
}

}  // namespace

const std::vector<std::string>& fixed_output_names() {
  static const std::vector<std::string> kNames = {"2dcheck.out", "FOR085.DAT", "FOR080.DAT",
                                                  "FOR090.DAT",  "FOR100.DAT", "thiesms.grd",
                                                  "FOR099.DAT",  "FOR098.DAT", "run-summary.json"};
  return kNames;
}

const std::vector<std::string>& run_record_names() {
  static const std::vector<std::string> kNames = {"floodens.status", "sheetflow.out",
                                                  "sheetflow.err"};
  return kNames;
}

const std::vector<std::string>& snapshot_prefixes() {
  static const std::vector<std::string> kPrefixes = {"df0", "dfz", "uu0", "vv0", "uva",
                                                     "rai", "dur", "max", "u00", "v00"};
  return kPrefixes;
}

CaseFiles read_case_files(const fs::path& case_dir) {
  CaseFiles files;
  recordio::open(kEntryUnit, (case_dir / "2-d.dat").string(), recordio::Status::kOld);
  files.file_list = read_name(kEntryUnit);
  recordio::close(kEntryUnit);

  open_case_file(kListUnit, case_dir, files.file_list);
  for (int record = 0; record < 5; ++record) files.inputs.push_back(read_name(kListUnit));
  files.control_file = files.inputs[0];

  open_case_file(kControlUnit, case_dir, files.control_file);
  static const recordio::Layout kTitles("(A80, /, A80, /, A80)");
  static const recordio::Layout kRecordR1("(/, A2, I6, 3I8)");
  std::string title(80, ' ');
  // The titles are read only to move past them, so all three may overwrite one string; the leading
  // "/" of the next layout then passes the label line above R1.
  recordio::read(kControlUnit, kTitles, title, title, title);
  std::string tag(2, ' ');
  int interpolation_order = 0;
  int snapshot_count = 0;
  int station_output_count = 0;
  recordio::read(kControlUnit, kRecordR1, tag, interpolation_order, snapshot_count,
                 station_output_count);
  recordio::close(kControlUnit);

  for (const std::string& name : fixed_output_names()) files.outputs.insert(name);
  for (const std::string& name : run_record_names()) files.outputs.insert(name);
  for (int k = 0; k < snapshot_count; ++k) {
    const std::string name = read_name(kListUnit);
    files.outputs.insert(name);
    for (const std::string& prefix : snapshot_prefixes()) {
      // The prefix takes the place of the first three characters: "S010001.dat" with "dfz" gives
      // "dfz0001.dat". A name of three characters or fewer leaves the bare prefix.
      files.outputs.insert(prefix + (name.size() > 3 ? name.substr(3) : std::string()));
    }
  }
  for (int s = 0; s < station_output_count; ++s) files.outputs.insert(read_name(kListUnit));
  recordio::close(kListUnit);
  return files;
}

}  // namespace floodens
