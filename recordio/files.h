// Files addressed by unit number and the console as a unit: opening, closing, what a
// checkpoint records of the output units, and skipping records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recordio {

// The unit of the console: reads take standard input, writes go to standard output.
inline constexpr int kConsole = -1;

enum class Status { kOld, kNew, kUnknown };

// Opens the file `name` (trailing blanks removed) on `unit`. "old" must exist; "new" and
// "unknown" create it; an existing file opened "unknown" is read from its start and is
// rewritten from the record where the first write happens.
//
// An existing file opened "unknown" on a file system or folder that cannot be written is
// opened for reading; the first write to it then fails naming it (so that a read-only run
// folder names an output, not an input that is only read).
void open(int unit, std::string_view name, Status status);
// Writes out what the unit holds and closes it; a failure of either is a WriteFailure.
void close(int unit);
// Closes every open unit, writing out what they hold, and flushes the console; the first
// failure is a WriteFailure (the other units are closed all the same).
void close_all();
bool is_open(int unit);
// From now on until it is closed, the unit's F and E fields also read the texts the writer
// gives a value that is not finite (NaN, Infinity, Inf, signed, any case) as that value: for a
// file the suite wrote itself whose values may not be finite. Other units refuse them.
void accept_non_finite_reals(int unit);
// The file name a unit was opened with (for messages), "console" for kConsole.
std::string unit_name(int unit);
// Records read from (or written to) the unit so far; for the console, lines read.
long record_number(int unit);
// Redirects the console (tests): input from `in`, output appended to `out`; pass nullptr to
// restore standard input and output.
void redirect_console(const std::string* in, std::string* out);
// Flushes buffered console output (a prompt before a read flushes by itself).
void flush_console();
// From now on the console's Big5 texts go to standard output converted to UTF-8 (for a
// terminal that shows UTF-8); redirected or piped output is left as Big5 by not calling it.
void show_console_as_utf8();

// ---- Output files at a checkpoint -------------------------------------------------------

// An open output unit as a checkpoint records it: a file the run has written `length` bytes
// (`records` records) to, or one opened for output and not yet written.
struct OutputUnitState {
  int unit = 0;
  std::string name;
  bool written = false;
  long records = 0;
  std::int64_t length = 0;
};
// Every open unit that was opened for output or written to, in unit order, after handing
// what it holds to the system and waiting until it is on the disk (fsync), so that the
// recorded lengths survive a kill of the process or a crash of the machine.
std::vector<OutputUnitState> sync_output_units();
// Opens `state.unit` again as the checkpoint recorded it: a written file is cut back to
// `length` and the next record goes after it; a file not yet written is opened "unknown".
void resume_output_unit(const OutputUnitState& state);
// Bytes written to the console so far (before any conversion for a terminal), counting from
// the start of the run: a run continued from a checkpoint first adds the bytes its earlier
// part wrote.
std::int64_t console_bytes_written();
void count_earlier_console_bytes(std::int64_t bytes);

// Skips whole records of an input unit without converting anything.
void skip_records(int unit, int count);

}  // namespace recordio
