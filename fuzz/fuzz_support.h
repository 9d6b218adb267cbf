// What every fuzz target shares: a scratch run directory made once per process from an
// acceptance case, the one input file replaced by the fuzzer's bytes before each run, and
// the failures the programs report (FatalError, StopRun) taken as the expected outcome.
// Anything else (a crash, a sanitizer report, an exception of another kind, a hang or an
// allocation beyond the limit) is a finding.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "recordio/recordio.h"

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

// Copies the case's input folder into a fresh scratch directory (in memory where there is
// one: every run rewrites files) and changes into it.
inline void enter_case_copy(const char* case_input_dir) {
  namespace fs = std::filesystem;
  std::string pattern =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
      "/flood-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(pattern.data());
  if (dir == nullptr) std::abort();
  scratch_dir() = dir;
  std::atexit(remove_scratch_dir);
  if (case_input_dir[0] != '\0') {
    fs::copy(case_input_dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::current_path(dir);
}

// Restores the case's files (outputs of the last run may have replaced them) and writes
// the fuzzer's bytes as `name`.
inline void write_input(const char* case_input_dir, const char* name, const std::uint8_t* data,
                        std::size_t size) {
  namespace fs = std::filesystem;
  if (case_input_dir[0] != '\0') {
    for (const auto& entry : fs::directory_iterator(case_input_dir)) {
      fs::copy_file(entry.path(), entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs `body` as main would, with the console taken from `reply` and output discarded;
// every unit is closed afterwards so that the next run starts clean.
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
  recordio::redirect_console(nullptr, nullptr);
}

}  // namespace fuzz
