// A test fixture for code that opens its files by name and talks on the console: each test
// runs in its own scratch directory with the console captured (empty input unless the test
// scripts one).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace flood_test {

class ScratchDirTest : public ::testing::Test {
 protected:
  // Closes `unit` if it is open and returns the text of its file `name`, with the CR of
  // each line end removed.
  static std::string closed_file(int unit, const std::string& name) {
    if (recordio::is_open(unit)) recordio::close(unit);
    return read_text(name);
  }

  ScratchDir scratch;
  ConsoleCapture console;
};

}  // namespace flood_test
