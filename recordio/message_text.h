// Pieces of the one-line error messages: where a value was read and the value itself, shown
// so that whatever a damaged file holds cannot reach the terminal as control sequences.
#pragma once

#include <string>
#include <string_view>

namespace recordio {

// Longest stretch of an input value quoted in a message; the rest is replaced by a marker.
inline constexpr std::size_t kQuotedInputLimit = 80;

// `text` in double quotes for a message: control characters and bytes outside printable
// ASCII written as escapes (\r, \n, \t, \x1b, \\, \"), cut after kQuotedInputLimit
// characters with "..." and the full length after the closing quote.
std::string quote_input(std::string_view text);

// A file name for a message, trailing blanks removed: as it stands when it is short
// printable text, otherwise quoted as quote_input does (names come from input files too).
std::string show_name(std::string_view name);

// "grid.dat (unit 43)": the file open on `unit`, for messages about the file as a whole.
std::string unit_place(int unit);

// "run.ctl (unit 20) record 7": file name, unit number and record number of a value, for
// messages about input that is refused.
std::string record_place(int unit, long record);
// The same for a file whose unit has been closed.
std::string record_place(std::string_view name, int unit, long record);
// The same for the record last read from `unit`.
std::string record_place(int unit);

}  // namespace recordio
