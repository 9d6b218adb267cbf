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
// A value read from a file or given by the user, for a message: in double quotes, control
// characters and bytes outside printable ASCII escaped (\r, \x1b, ...), and cut after 80
// characters with the full length added, so that no damaged value reaches the terminal raw
// or floods it.
std::string quoted_value(std::string_view text);
// A path for a message: in double quotes, control characters escaped, never cut (bytes
// from 0x80 up are kept: they are the UTF-8 of the user's names).
std::string quoted_path(const std::filesystem::path& path);
// A path at the head of a message ("table.csv row 3: ..."): unquoted, control characters
// escaped, never cut.
std::string shown_path(const std::filesystem::path& path);
// `text` with control characters and bytes outside printable ASCII escaped, not quoted and
// not cut: for a whole line taken from another program's output.
std::string escaped_text(std::string_view text);

// The last line of the file at `path` that is not blank, without its CR; empty when there is
// none or the file cannot be read.
std::string last_non_blank_line(const std::filesystem::path& path);

}  // namespace floodens
