// Fixed-column record I/O: record layouts such as "(/, A2, I6, 9I8)", files addressed by
// unit number, the console as a unit, free-form transfers and the one fatal-error path.
//
//   static const recordio::Layout kRunRecord("(/, A2, I6, 9I8)");
//   recordio::read(20, kRunRecord, tag, cover_fraction_switch, time_unit_code);
//   recordio::write(3, kRunRecord, tag, cover_fraction_switch, time_unit_code);
//
// Values are passed by reference: int, double, float and std::string (a character variable
// whose length is the string's size(), e.g. std::string tag(2, ' ')), spans of those, and
// ValueList for longer mixed lists. Reads fill the variables; writes take const references
// (and, for writes, string literals).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "recordio/layout_parser.h"

namespace recordio {

// The unit of the console: reads take standard input, writes go to standard output.
inline constexpr int kConsole = -1;

// A failure that ends the program: thrown where it is found, caught only in main, which
// prints what() as one line on standard error and exits with a non-zero status. Building
// one flushes the console, so that what the program printed comes before the message.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message);
};

// A write, flush or close of an output file that the system refused (a full disk, a
// read-only file system, a file size limit): what() is "cannot write <file> (unit N):
// <reason>"; file() is the file's name, for the run summary.
class WriteFailure : public FatalError {
 public:
  WriteFailure(const std::string& message, std::string file)
      : FatalError(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// A run that cannot go on because its computation failed (a depth that is no longer a
// number), not because of a file: main shows the message as a sentence of its own,
// "sheetflow: the run became unstable ...", with the exit status of a FatalError.
class ComputationFailure : public FatalError {
 public:
  using FatalError::FatalError;
};

// The program's own stop with a code ("STOP 3000"): main shows "STOP nnnn" on standard
// error, then `explanation` (what the code means for this run and what to check, in English)
// and exits with a non-zero status. Building one flushes the console, as FatalError.
class StopRun : public std::runtime_error {
 public:
  explicit StopRun(int code, std::string explanation = {});
  int code() const { return code_; }
  const std::string& explanation() const { return explanation_; }

 private:
  int code_;
  std::string explanation_;
};

// ---- Layouts -------------------------------------------------------------------------------

struct LayoutProgram;  // the parsed descriptor program (layout_program.h)

// The text of a layout written in the code, checked while the code compiles: a literal
// that does not parse stops the build at the call of fail_layout, with its reason.
class LayoutLiteral {
 public:
  consteval LayoutLiteral(const char* text) : text_(text) { check_layout(text_); }
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// A record layout parsed once from its text. Cheap to copy (shared, immutable program).
class Layout {
 public:
  // A layout literal of the code: Layout k("(A2, I6)") is checked when it compiles.
  Layout(LayoutLiteral text);
  // A layout text known only at run time; a fault in it is a FatalError.
  static Layout from_text(std::string_view text);
  const std::string& text() const;
  const LayoutProgram& program() const { return *program_; }

 private:
  explicit Layout(LayoutProgram program);
  std::shared_ptr<const LayoutProgram> program_;
};

// ---- Value lists ---------------------------------------------------------------------------

// A reference to one value or a run of values of one kind.
using ValueRef = std::variant<int*, double*, float*, std::string*, std::span<int>,
                              std::span<double>, std::span<float>, std::span<std::string>>;
using ConstValueRef = std::variant<const int*, const double*, const float*, const std::string*,
                                   std::string_view, std::span<const int>, std::span<const double>,
                                   std::span<const float>, std::span<const std::string>>;

// A list of destinations built up in a loop, for lists that are not a fixed set of
// variables (e.g. one row of several arrays): list.add(a(i, j)) per element.
class ValueList {
 public:
  void clear() { refs_.clear(); }
  void reserve(std::size_t n) { refs_.reserve(n); }
  void add(int& v) { refs_.emplace_back(&v); }
  void add(double& v) { refs_.emplace_back(&v); }
  void add(float& v) { refs_.emplace_back(&v); }
  void add(std::string& v) { refs_.emplace_back(&v); }
  void add(std::span<int> v) { refs_.emplace_back(v); }
  void add(std::span<double> v) { refs_.emplace_back(v); }
  void add(std::span<float> v) { refs_.emplace_back(v); }
  const std::vector<ValueRef>& refs() const { return refs_; }

 private:
  std::vector<ValueRef> refs_;
};

// The same for output: values are copied in, so temporaries (d - minimum_depth) are fine.
class OutputList {
 public:
  void clear() {
    ints_.clear();
    reals_.clear();
    kinds_.clear();
  }
  void add(int v) {
    ints_.push_back(v);
    kinds_.push_back(Kind::kInt);
  }
  void add(double v) {
    reals_.push_back(v);
    kinds_.push_back(Kind::kReal);
  }
  void add(std::string v) {
    texts_.push_back(std::move(v));
    kinds_.push_back(Kind::kText);
  }
  enum class Kind : std::uint8_t { kInt, kReal, kText };
  const std::vector<Kind>& kinds() const { return kinds_; }
  const std::vector<int>& ints() const { return ints_; }
  const std::vector<double>& reals() const { return reals_; }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<int> ints_;
  std::vector<double> reals_;
  std::vector<std::string> texts_;
  std::vector<Kind> kinds_;
};

// ---- Files and units -----------------------------------------------------------------------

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

// ---- Transfers -----------------------------------------------------------------------------

enum class ReadStatus { kOk, kEnd, kBadValue };

namespace detail {
void read_refs(int unit, const Layout& layout, std::span<const ValueRef> refs);
void write_refs(int unit, const Layout& layout, std::span<const ConstValueRef> refs);
void write_list(int unit, const Layout& layout, const OutputList& list);

inline ValueRef to_ref(int& v) { return &v; }
inline ValueRef to_ref(double& v) { return &v; }
inline ValueRef to_ref(float& v) { return &v; }
inline ValueRef to_ref(std::string& v) { return &v; }
inline ValueRef to_ref(std::span<int> v) { return v; }
inline ValueRef to_ref(std::span<double> v) { return v; }
inline ValueRef to_ref(std::span<float> v) { return v; }
inline ValueRef to_ref(std::span<std::string> v) { return v; }
inline ValueRef to_ref(std::vector<int>& v) { return std::span<int>(v); }
inline ValueRef to_ref(std::vector<double>& v) { return std::span<double>(v); }
inline ValueRef to_ref(std::vector<float>& v) { return std::span<float>(v); }

inline ConstValueRef to_cref(const int& v) { return &v; }
inline ConstValueRef to_cref(const double& v) { return &v; }
inline ConstValueRef to_cref(const float& v) { return &v; }
inline ConstValueRef to_cref(const std::string& v) { return &v; }
inline ConstValueRef to_cref(const char* v) { return std::string_view(v); }
inline ConstValueRef to_cref(std::string_view v) { return v; }
inline ConstValueRef to_cref(std::span<const int> v) { return v; }
inline ConstValueRef to_cref(std::span<const double> v) { return v; }
inline ConstValueRef to_cref(std::span<const float> v) { return v; }
inline ConstValueRef to_cref(std::span<int> v) { return std::span<const int>(v); }
inline ConstValueRef to_cref(std::span<double> v) { return std::span<const double>(v); }
inline ConstValueRef to_cref(std::span<float> v) { return std::span<const float>(v); }
inline ConstValueRef to_cref(std::span<const std::string> v) { return v; }
inline ConstValueRef to_cref(const std::vector<int>& v) { return std::span<const int>(v); }
inline ConstValueRef to_cref(const std::vector<double>& v) { return std::span<const double>(v); }
inline ConstValueRef to_cref(const std::vector<float>& v) { return std::span<const float>(v); }
}  // namespace detail

// Reads one statement: as many records as the layout and the values need.
template <class... Items>
void read(int unit, const Layout& layout, Items&&... items) {
  const ValueRef refs[] = {detail::to_ref(items)..., ValueRef(static_cast<int*>(nullptr))};
  detail::read_refs(unit, layout, std::span<const ValueRef>(refs, sizeof...(Items)));
}
inline void read(int unit, const Layout& layout, const ValueList& list) {
  detail::read_refs(unit, layout, list.refs());
}
inline void read(int unit, const Layout& layout, ValueList& list) {
  detail::read_refs(unit, layout, list.refs());
}

// Writes one statement: as many records as the layout and the values need.
template <class... Items>
void write(int unit, const Layout& layout, const Items&... items) {
  const ConstValueRef refs[] = {detail::to_cref(items)...,
                                ConstValueRef(static_cast<const int*>(nullptr))};
  detail::write_refs(unit, layout, std::span<const ConstValueRef>(refs, sizeof...(Items)));
}
inline void write(int unit, const Layout& layout, const OutputList& list) {
  detail::write_list(unit, layout, list);
}

// Skips whole records of an input unit without converting anything.
void skip_records(int unit, int count);

}  // namespace recordio
