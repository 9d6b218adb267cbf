// Helpers for record tests: a scratch directory, writing a statement to a file and getting
// its bytes back, and reading a statement from given file contents.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "test_files.h"

namespace recordio_test {

// Removed again when the test program ends.
struct ScratchDir {
  std::filesystem::path path;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

inline std::filesystem::path scratch_dir() {
  static const ScratchDir dir{[] {
    // Memory-backed when there is one: the tables write hundreds of small files.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto d = base / ("recordio_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }()};
  return dir.path;
}

inline std::string scratch_file(const std::string& name) { return (scratch_dir() / name).string(); }

using flood_test::read_file;
using flood_test::write_file;

constexpr int kTestUnit = 77;

// The bytes one write statement produces.
template <class... Items>
std::string written(const recordio::Layout& layout, const Items&... items) {
  const std::string path = scratch_file("written.txt");
  recordio::open(kTestUnit, path, recordio::Status::kUnknown);
  recordio::write(kTestUnit, layout, items...);
  recordio::close(kTestUnit);
  return read_file(path);
}

// The bytes one free-form write statement produces.
template <class... Items>
std::string written_free(const Items&... items) {
  const std::string path = scratch_file("written.txt");
  recordio::open(kTestUnit, path, recordio::Status::kUnknown);
  recordio::write_free(kTestUnit, items...);
  recordio::close(kTestUnit);
  return read_file(path);
}

// Opens `contents` as the file "input.txt" on kTestUnit for reading.
inline void open_input(const std::string& contents, const std::string& name = "input.txt") {
  const std::string path = scratch_file(name);
  write_file(path, contents);
  recordio::open(kTestUnit, path, recordio::Status::kOld);
}

// The message of the FatalError that `action` throws ("" when it throws none).
template <class Action>
std::string fatal_message(Action action) {
  try {
    action();
  } catch (const recordio::FatalError& e) {
    return e.what();
  }
  return "";
}

}  // namespace recordio_test
