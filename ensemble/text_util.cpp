/*
 * Cleans up text in both directions: trimming and splitting what is read from tables and logs, and
 * escaping or quoting what goes into messages and CSV output. The path and whole-line helpers
 * share escape(), differing in whether bytes from 0x80 up survive.
 */
#include "ensemble/text_util.h"

#include <cstdio>
#include <fstream>

#include "recordio/message_text.h"

namespace floodens {

std::string quoted_value(std::string_view text) { return recordio::quote_input(text); }

namespace {

// Bytes from 0x80 up are kept when `keep_high` (names in UTF-8), escaped otherwise.
std::string escape(std::string_view text, bool keep_high) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte < 0x7f) || (keep_high && byte >= 0x80)) {
      out += c;
      continue;
    }
    switch (c) {
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    // Room for the backslash, the x, two hex digits and the terminating null: byte 0x1b gives
    // \x1b.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(byte));
    out += hex;
  }
  return out;
}

}  // namespace

std::string escaped_text(std::string_view text) { return escape(text, false); }

std::string shown_path(const std::filesystem::path& path) { return escape(path.string(), true); }

std::string quoted_path(const std::filesystem::path& path) {
  std::string text;
  for (const char c : path.string()) {
    // Done before escape(), so that only backslashes in the name itself are doubled and not those
    // escape() adds, as in \n.
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  std::string quoted(1, '"');
  return quoted.append(escape(text, true)).append(1, '"');
}

std::string trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  // Yields one cell more than there are commas: "a,,b," gives "a", "", "b" and "", and an empty
  // line gives one empty cell.
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      cells.push_back(trim(line.substr(start)));
      return cells;
    }
    cells.push_back(trim(line.substr(start, comma - start)));
    start = comma + 1;
  }
}

std::string csv_cell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

std::string last_non_blank_line(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    // trim does not strip a CR, so without this a line holding only a CR would count as text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!trim(line).empty()) last = line;
  }
  return last;
}

}  // namespace floodens
