// Small text helpers shared by the table and file readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace floodens {

// `text` without blanks and tabs at either end.
std::string trim(std::string_view text);
// The comma-separated cells of one line, each trimmed; no quoting.
std::vector<std::string> split_csv_line(std::string_view line);
// A cell for a CSV line: kept as is when it holds no comma, quote or line end, otherwise
// quoted with inner quotes doubled.
std::string csv_cell(std::string_view text);

}  // namespace floodens
