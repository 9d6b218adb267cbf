// The table of open units: files opened by name and the console, each delivering input
// records and taking output records.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace recordio {

class Unit {
 public:
  Unit(int number, std::string name, std::FILE* file);
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // Reads the next record into `line` (line end removed); false at the end of the file.
  bool next_record(std::string_view& line);
  // Writes one record; `end_record` false leaves it open (a prompt), so that what follows
  // continues on the same line.
  void write_record(std::string_view text, bool end_record);
  // Writes out the buffer and closes the file; a failure is a WriteFailure naming it. The
  // unit holds no file afterwards, whatever the outcome.
  void close_file();
  // The file could not be opened for writing (a read-only folder or file system): the first
  // write reopens it for writing, and that failing names it.
  void mark_read_only() { read_only_ = true; }

  // F and E fields of this unit also read NaN and Infinity (see accept_non_finite_reals).
  void accept_non_finite_reals() { non_finite_reals_ = true; }
  bool accepts_non_finite_reals() const { return non_finite_reals_; }
  // Opened for output ("new" or "unknown"), as opposed to an input opened "old".
  bool opened_for_output() const { return output_; }
  void set_opened_for_output(bool output) { output_ = output; }
  bool writing() const { return writing_; }
  std::FILE* file() const { return file_; }
  // Continues a file cut back to the end of its `records` records: the next record goes to
  // the end of the file, with no further cutting.
  void resume_writing(long records);

  int number() const { return number_; }
  const std::string& name() const { return name_; }
  long records() const { return records_; }
  // "run.ctl (unit 20)" or "console", for messages.
  std::string describe() const;
  // "run.ctl (unit 20) record 7", for messages about the current record.
  std::string describe_record() const;
  // Reading past the last record: "end of file on unit 20 (run.ctl) reading record 12",
  // followed by " (context)" when one is given.
  [[noreturn]] void fail_end_of_file(std::string_view context = {}) const;

 private:
  void start_writing();
  [[noreturn]] void fail_write(int error) const;

  int number_;
  std::string name_;
  std::FILE* file_;  // nullptr for the console
  bool writing_ = false;
  bool non_finite_reals_ = false;
  bool read_only_ = false;
  bool output_ = false;
  long records_ = 0;
  char* line_buffer_ = nullptr;
  std::size_t line_capacity_ = 0;
};

// The unit for a transfer; a unit that is not open is a FatalError.
Unit& unit_for_transfer(int unit);

// Console output, buffered until flush_console() or until enough has gathered.
void write_console(std::string_view text);

}  // namespace recordio
