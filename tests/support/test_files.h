// Whole-file helpers for tests: a file's bytes, its text with the CR of each line end
// removed (so that expected texts read as plain lines), and writing given bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace flood_test {

// `text` with every CR LF line end turned into LF; any other CR is kept, so that a stray
// one still shows up in a comparison.
inline std::string without_line_end_cr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The bytes of the file `name`. A missing file is a failure of the test, not an empty text.
inline std::string read_file(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test file \"" + name.string() + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text of the file `name` with the CR of each line end removed.
inline std::string read_text(const std::filesystem::path& name) {
  return without_line_end_cr(read_file(name));
}

inline void write_file(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file \"" + name.string() + "\"");
}

}  // namespace flood_test
