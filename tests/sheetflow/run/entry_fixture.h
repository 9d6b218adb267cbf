// Fixture of the entry, driver and set-up tests: a scratch directory as the working
// directory, the console captured, and helpers to write input files and read outputs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "recordio/recordio.h"

namespace sheetflow::testing {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("sheetflow_core_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    recordio::redirect_console(&console_in_, &console_);
  }

  void TearDown() override {
    for (int unit : {1, 3, 9, 14, 20, 24, 34, 43, 80, 85, 89, 90, 95, 98, 99, 100, 101, 102,
                     201, 202}) {
      if (recordio::is_open(unit)) recordio::close(unit);
    }
    recordio::redirect_console(nullptr, nullptr);
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }

  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // A file's text with the CR of every line end removed.
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string out;
    for (char c : ss.str()) {
      if (c != '\r') out += c;
    }
    return out;
  }

  // Closes the unit (if open) and returns its file's text.
  static std::string closed_file(int unit, const std::string& name) {
    if (recordio::is_open(unit)) recordio::close(unit);
    return read_file(name);
  }

  std::string console() {
    recordio::flush_console();
    std::string out;
    for (char c : console_) {
      if (c != '\r') out += c;
    }
    return out;
  }

  std::string console_in_;
  std::string console_;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
};

}  // namespace sheetflow::testing
