// What every fuzz target shares: a scratch run directory made once per process from an
// acceptance case, the one input file replaced by the fuzzer's bytes before each run, and
// the failures the programs report (FatalError, StopRun) taken as the expected outcome.
// Anything else (a crash, a sanitizer report, an exception of another kind, a hang or an
// allocation beyond the limit) is a finding.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "recordio/warnings.h"

namespace fuzz {

// The scratch directory of this process, removed when the fuzzer exits.
inline std::filesystem::path& scratch_dir() {
  static std::filesystem::path dir;
  return dir;
}

inline void remove_scratch_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_dir(), ignored);
}

// The case's input files, read once: restoring them from memory before every run needs no
// file copy, which libFuzzer's timer signal could interrupt.
struct CaseFile {
  std::string name;
  std::string bytes;
};

inline std::vector<CaseFile>& case_files() {
  static std::vector<CaseFile> files;
  return files;
}

inline void write_bytes(const std::string& name, const char* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

// Reads the files of `dir` into case_files(), each replacing a file of the same name.
inline void read_case_files(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    CaseFile file{entry.path().filename().string(),
                  std::string(std::istreambuf_iterator<char>(in), {})};
    std::vector<CaseFile>& files = case_files();
    auto same = std::find_if(files.begin(), files.end(),
                             [&](const CaseFile& f) { return f.name == file.name; });
    if (same != files.end()) {
      *same = std::move(file);
    } else {
      files.push_back(std::move(file));
    }
  }
}

// Reads the case's input folder, and then the files of `overlay_dir` (when not empty) that
// change or add to it, writes them into a fresh scratch directory (in memory where there is
// one: every run rewrites files) and changes into it.
inline void enter_case_copy(const char* case_input_dir, const char* overlay_dir = "") {
  namespace fs = std::filesystem;
  std::string pattern =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
      "/flood-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(pattern.data());
  if (dir == nullptr) std::abort();
  scratch_dir() = dir;
  std::atexit(remove_scratch_dir);
  if (case_input_dir[0] != '\0') read_case_files(case_input_dir);
  if (overlay_dir[0] != '\0') read_case_files(overlay_dir);
  // Names taken from fuzzed lists may climb out with "../": the run directory sits a few
  // levels down so that such files stay inside the scratch directory and go with it.
  const fs::path run_dir = fs::path(dir) / "a" / "b" / "c" / "run";
  fs::create_directories(run_dir);
  fs::current_path(run_dir);
}

// Restores the case's files (outputs of the last run may have replaced them) and writes
// the fuzzer's bytes as `name`.
inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
  for (const CaseFile& file : case_files()) {
    write_bytes(file.name, file.bytes.data(), file.bytes.size());
  }
  write_bytes(name, reinterpret_cast<const char*>(data), size);
}

// Runs `body` as main would, with the console taken from `reply` and output discarded;
// every unit is closed and the warnings kept for the run summary are forgotten afterwards, so
// that the next run starts clean. A run that frees all it allocates also spares libFuzzer's
// leak check, which otherwise rescans the heap after every input.
template <class Body>
void run_reported(const std::string& reply, Body body) {
  std::string console_out;
  recordio::redirect_console(&reply, &console_out);
  try {
    body();
  } catch (const recordio::FatalError&) {
  } catch (const recordio::StopRun&) {
  }
  recordio::close_all();
  recordio::clear_warnings();
  recordio::redirect_console(nullptr, nullptr);
}

}  // namespace fuzz
