/*
 * Cuts CSV lines into trimmed cells, quotes cells for writing and finds the last non-blank line of
 * a file, with no state kept between calls.
 */
#include "ensemble/text_util.h"

#include <fstream>

namespace floodens {

std::string trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    // A line with n commas gives n + 1 cells: "a,," gives "a" and two empty ones, and an empty
    // line gives one empty cell.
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
    // For example, a"b becomes "a""b".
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line is kept untrimmed; trimming only decides whether it is blank.
    if (!trim(line).empty()) last = line;
  }
  return last;
}

}  // namespace floodens
