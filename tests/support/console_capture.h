// The console of the programs fed from a string, with its output collected, for the life
// of the object: the text with line-end CRs removed for readable expectations, or the raw
// bytes where the line ends themselves are under test.
#pragma once

#include <string>
#include <utility>

#include "recordio/recordio.h"
#include "test_files.h"

namespace flood_test {

class ConsoleCapture {
 public:
  // Reads past the end of `input` fail as an end of file instead of waiting on a terminal.
  explicit ConsoleCapture(std::string input = "") : input_(std::move(input)) {
    recordio::redirect_console(&input_, &output_);
  }
  ~ConsoleCapture() { recordio::redirect_console(nullptr, nullptr); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Starts over: the console reads `input` from its start and the output so far is dropped.
  void script(std::string input) {
    recordio::flush_console();
    input_ = std::move(input);
    output_.clear();
    recordio::redirect_console(&input_, &output_);
  }

  // The output so far with the CR of each line end removed.
  std::string text() { return without_line_end_cr(bytes()); }

  // The output so far, byte for byte.
  const std::string& bytes() {
    recordio::flush_console();
    return output_;
  }

 private:
  std::string input_;
  std::string output_;
};

}  // namespace flood_test
