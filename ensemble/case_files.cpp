/*
 * Follows a case's chain of names: "2-d.dat" names the file list, the list's first five records
 * are the inputs, and the first of these is the run-control file, whose record R1 tells how many
 * snapshot and station names come next in the list. The list therefore stays open while the
 * control file is read in between, and its records are taken strictly in order. The output names
 * are then gathered from the fixed names, floodens' own records and the list, and a name that is
 * both input and output is refused.
 */
#include "ensemble/case_files.h"

#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

// The list and the control file are open at the same time, so their two unit numbers must differ.
constexpr int kEntryUnit = 9;
constexpr int kListUnit = 89;
constexpr int kControlUnit = 20;

std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each call takes the next record, so the order of the calls decides which name is read. The
// padding has to go because names are later joined to paths and compared whole with set entries.
std::string read_name(int unit) {
  static const recordio::Layout kName("(A20)");
  std::string name(20, ' ');
  recordio::read(unit, kName, name);
  return trim_right(name);
}

using Locate = std::function<fs::path(const std::string&)>;

// Opens `name` of the case for reading; a name that leaves the case folder is refused,
// since every input of a scenario must be one of the case's own files.
void open_case_file(int unit, const Locate& locate, const std::string& name) {
  // A slash anywhere is refused, so a name in a subfolder fails as well as one that climbs out:
  // "a.dat" passes, "maps/a.dat" does not.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    throw recordio::FatalError(recordio::show_name(recordio::unit_name(kListUnit)) +
                               ": file name " + recordio::quote_input(name) +
                               " is not a plain file name of the case folder");
  }
  recordio::open(unit, locate(name).string(), recordio::Status::kOld);
}

}  // namespace

const std::vector<std::string>& fixed_output_names() {
  // The kriging report and scratch file, the maxima rasters and the run's lock file are
  // written by some runs only, but a base folder may hold them from an earlier run.
  static const std::vector<std::string> kNames = {
      "2dcheck.out",   "FOR085.DAT",    "FOR080.DAT",         "FOR090.DAT",
      "FOR100.DAT",    "thiesms.grd",   "FOR099.DAT",         "FOR098.DAT",
      "run-summary.json", "alaba",      "tempout",            "max_depth.asc",
      "max_speed.asc", "max_hazard.asc", "time_of_max_depth.asc", "sheetflow.lock"};
  return kNames;
}

const std::vector<std::string>& read_write_names() {
  static const std::vector<std::string> kNames = {"alabatemp"};
  return kNames;
}

bool CaseFiles::is_output(const std::string& name) const {
  if (outputs.count(name)) return true;
  // The temporary names a file is written under before it is renamed to the output's.
  for (const std::string& output : outputs) {
    if (!name.starts_with(output) && !name.starts_with("." + output)) continue;
    // After a leading dot anything may follow the output's name, so ".tempout.k3" counts. Without
    // the dot only the four endings below do: "alaba.tmp" counts, but "alabatemp" leaves "temp"
    // without its dot and is not taken for a temporary of "alaba".
    if (name.starts_with(".")) return true;
    const std::string added = name.substr(output.size());
    if (added == ".new" || added == ".tmp" || added == ".temp" || added == "~") return true;
  }
  return false;
}

const std::vector<std::string>& run_record_names() {
  static const std::vector<std::string> kNames = {"floodens.status", "floodens.status.new",
                                                  "sheetflow.out", "sheetflow.err"};
  return kNames;
}

const std::vector<std::string>& snapshot_prefixes() {
  static const std::vector<std::string> kPrefixes = {"df0", "dfz", "uu0", "vv0", "uva",
                                                     "rai", "dur", "max", "u00", "v00"};
  return kPrefixes;
}

CaseFiles read_case_files(const fs::path& case_dir) {
  // Capturing by reference is enough, as the function is called only until this returns and the
  // result holds plain names.
  return read_case_files([&case_dir](const std::string& name) { return case_dir / name; });
}

CaseFiles read_case_files(const Locate& locate) {
  CaseFiles files;
  recordio::open(kEntryUnit, locate("2-d.dat").string(), recordio::Status::kOld);
  files.file_list = read_name(kEntryUnit);
  recordio::close(kEntryUnit);

  open_case_file(kListUnit, locate, files.file_list);
  // These five reads leave the list at its sixth record, where the snapshot names start.
  for (int record = 0; record < 5; ++record) files.inputs.push_back(read_name(kListUnit));
  files.control_file = files.inputs[0];

  open_case_file(kControlUnit, locate, files.control_file);
  static const recordio::Layout kTitles("(A80, /, A80, /, A80)");
  // The titles take three records and the leading slash passes over a fourth, so R1 is the fifth
  // record. The tag and the interpolation order are read only to reach the two counts after them.
  static const recordio::Layout kRecordR1("(/, A2, I6, 3I8)");
  std::string title(80, ' ');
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
      // The snapshot name "dep001" adds "df0001", "dfz001" and so on; a name of three characters
      // or fewer adds the bare prefixes.
      files.outputs.insert(prefix + (name.size() > 3 ? name.substr(3) : std::string()));
    }
  }
  for (int s = 0; s < station_output_count; ++s) files.outputs.insert(read_name(kListUnit));
  recordio::close(kListUnit);
  // An output named after an input would be written over it.
  std::vector<std::string> read = files.inputs;
  // The two files that lead to the inputs are read as well, so they take part in the check, which
  // has to wait until the set of outputs is complete.
  read.push_back("2-d.dat");
  read.push_back(files.file_list);
  for (const std::string& name : read) {
    if (!files.outputs.count(name)) continue;
    throw recordio::FatalError(recordio::show_name(files.file_list) + ": the output " +
                               recordio::quote_input(name) + " is also an input of the run");
  }
  return files;
}

}  // namespace floodens
