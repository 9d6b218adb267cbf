// What a prepared case directory holds for the simulator: the chain of names from
// "2-d.dat" through the file list, and the names of the files a run writes, which are
// never shared between scenarios.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace floodens {

struct CaseFiles {
  std::string file_list;            // the name "2-d.dat" gives
  std::string control_file;         // file list record 1
  std::vector<std::string> inputs;  // file list records 1-5
  std::set<std::string> outputs;    // every name a run writes, floodens' records included

  // True when a run may write a file of this name: an output, or a temporary name made from
  // one ("run-summary.json.new"). Such a file of the base case is never shared.
  bool is_output(const std::string& name) const;
};

// Reads the base case's "2-d.dat", its file list and record R1 of its run-control file.
// Throws FatalError naming the file and record when one of them is missing or damaged.
CaseFiles read_case_files(const std::filesystem::path& case_dir);

// The same for a case whose files are found by `locate` (name -> path): a scenario's own
// entry files where it replaces them, the base case's otherwise.
CaseFiles read_case_files(const std::function<std::filesystem::path(const std::string&)>& locate);

// The files a run both reads and writes (the kriging weight cache, read when reused and
// written when computed): a scenario gets a copy, never a link.
const std::vector<std::string>& read_write_names();
// The files the simulator writes whatever the case: check file, end-of-run grids, volume
// balance, pump logs, nearest-station map, run summary.
const std::vector<std::string>& fixed_output_names();

// The files floodens itself keeps in a run folder: the recorded exit status and the
// simulator's standard output and error.
const std::vector<std::string>& run_record_names();

// The prefixes that replace the first three characters of a snapshot name in the raster
// form of the snapshots.
const std::vector<std::string>& snapshot_prefixes();

}  // namespace floodens
