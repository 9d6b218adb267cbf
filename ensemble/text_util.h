// Small text helpers shared by the table and file readers.
#pragma once

#include <filesystem>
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
// The last line of the file at `path` that is not blank, without its CR; empty when there is
// none or the file cannot be read.
std::string last_non_blank_line(const std::filesystem::path& path);

}  // namespace floodens
