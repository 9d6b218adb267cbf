// Formatted transfers: one READ or WRITE statement applies a layout to a list of values,
// record by record.
#include "recordio/transfer.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "recordio/errors.h"
#include "recordio/fields.h"
#include "recordio/files.h"
#include "recordio/layout_walker.h"
#include "recordio/message_text.h"
#include "recordio/units.h"

namespace recordio {
namespace {

// The record being built by a write statement.
class OutputRecord {
 public:
  // 256 is only a starting capacity, not a limit: field() and skip() grow the line as a wider
  // record needs.
  explicit OutputRecord(Unit& unit) : unit_(unit) { line_.reserve(256); }

  // The w columns at the current position, blank-padded as needed; advances past them.
  char* field(int width) {
    // The returned pointer goes straight into line_, so it holds only until the next call that may
    // resize the line. After a tab back to an earlier column no resize is needed, and the caller
    // writes over what already stands there.
    const std::size_t end = pos_ + static_cast<std::size_t>(width);
    if (line_.size() < end) line_.resize(end, ' ');
    char* out = line_.data() + pos_;
    pos_ = end;
    return out;
  }
  // Skipped columns are padded at once, so blanks at the end of a layout count towards the
  // record's length.
  void skip(int n) {
    pos_ += static_cast<std::size_t>(n);
    if (line_.size() < pos_) line_.resize(pos_, ' ');
  }
  // Columns count from 1 and pos_ from 0, so column 1 gives pos_ 0. The line itself is left alone:
  // a tab past its end adds blanks only when a later field or skip needs them.
  void tab(int column) { pos_ = static_cast<std::size_t>(column - 1); }
  void literal(const std::string& text) {
    std::memcpy(field(static_cast<int>(text.size())), text.data(), text.size());
  }
  void end_record() {
    unit_.write_record(line_, true);
    line_.clear();
    pos_ = 0;
  }
  void keep_open() { keep_open_ = true; }
  // Hands over the last record of the statement; keep_open() turns the flag that end_record()
  // passes as true into false.
  void finish_statement() { unit_.write_record(line_, !keep_open_); }

 private:
  Unit& unit_;
  std::string line_;
  std::size_t pos_ = 0;
  bool keep_open_ = false;
};

// The record being read by a read statement.
class InputRecord {
 public:
  // The first record is fetched on construction, so a read statement takes a record, or fails at
  // the end of the file, before any value is asked for.
  explicit InputRecord(Unit& unit) : unit_(unit) { end_record(); }

  // The w columns at the current position, as if the record were padded with blanks.
  std::string_view field(int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    field_start_ = pos_;
    pos_ += w;
    // A field wholly inside the record is a view of it without a copy. One that runs past the end
    // is built in padded_: with 10 characters in the record, a width of 5 at position 8 gives the
    // last two characters and three blanks. The next padded field overwrites that buffer, so use
    // the view before asking for another.
    if (field_start_ + w <= line_.size()) return line_.substr(field_start_, w);
    padded_.assign(w, ' ');
    if (field_start_ < line_.size())
      padded_.replace(0, line_.size() - field_start_, line_.substr(field_start_));
    return padded_;
  }
  void skip(int n) { pos_ += static_cast<std::size_t>(n); }
  void tab(int column) { pos_ = static_cast<std::size_t>(column - 1); }
  // Literal text in a layout is passed over by its length when reading; the record's own
  // characters are not compared with it.
  void literal(const std::string& text) { pos_ += text.size(); }
  void end_record() {
    if (!unit_.next_record(line_)) unit_.fail_end_of_file();
    pos_ = 0;
  }
  void keep_open() {}
  bool accepts_non_finite_reals() const { return unit_.accepts_non_finite_reals(); }

  // "run.ctl (unit 20) record 7 columns 9-16: expected an integer for I8, got "12a""
  [[noreturn]] void fail_conversion(const Op& op, const char* expected, std::string_view field) {
    // Relies on field() having just run: field_start_ 8 and pos_ 16 are reported as columns 9-16.
    throw FatalError(unit_.describe_record() + " columns " + std::to_string(field_start_ + 1) +
                     "-" + std::to_string(pos_) + ": expected " + expected + " for " + op.text +
                     ", got " + quote_input(trimmed(field)));
  }

 private:
  Unit& unit_;
  std::string_view line_;
  std::size_t pos_ = 0;
  std::size_t field_start_ = 0;
  std::string padded_;
};

[[noreturn]] void fail_kind(const LayoutProgram& program, const Op& op, const char* value_kind) {
  throw FatalError("record layout \"" + program.text + "\" has " + op.text + " for " + value_kind);
}

class Reader {
 public:
  Reader(Unit& unit, const LayoutProgram& program)
      : program_(program), record_(unit), walker_(program, record_) {}

  void read(int& value) {
    const Op& op = walker_.next_data();
    if (op.kind != OpKind::kI) fail_kind(program_, op, "an integer");
    const std::string_view field = record_.field(op.width);
    if (!parse_integer_field(field, value)) record_.fail_conversion(op, "an integer", field);
  }
  void read(double& value) { value = read_real().to_double(); }
  void read(float& value) { value = read_real().to_float(); }
  void read(std::string& value) {
    const Op& op = walker_.next_data();
    if (op.kind != OpKind::kA) fail_kind(program_, op, "a character value");
    // An A without a width (held as 0) takes as many columns as the string has characters, so the
    // caller must size the string before the read.
    assign_text_field(record_.field(op.width == 0 ? static_cast<int>(value.size()) : op.width),
                      value);
  }
  template <class T>
  void read(std::span<T> values) {
    for (T& v : values) read(v);
  }
  void finish() { walker_.finish(); }

 private:
  // Returns the shared real_, which the next real overwrites; the callers convert it at once.
  const RealText& read_real() {
    const Op& op = walker_.next_data();
    if (op.kind != OpKind::kF && op.kind != OpKind::kE) fail_kind(program_, op, "a real value");
    const std::string_view field = record_.field(op.width);
    // The layout's scale factor is passed on for E fields only; an F field is parsed with 0.
    if (real_.parse(field, op.decimals, op.kind == OpKind::kE ? walker_.scale() : 0))
      return real_;
    // The non-finite forms are tried only after the ordinary parse has failed, and only on a unit
    // that accepts them.
    if (!record_.accepts_non_finite_reals() || !real_.parse_non_finite(field))
      record_.fail_conversion(op, "a real number", field);
    return real_;
  }

  const LayoutProgram& program_;
  // Must stay declared before walker_, which is constructed with a reference to it; members are
  // initialised in declaration order.
  InputRecord record_;
  LayoutWalker<InputRecord> walker_;
  RealText real_;
};

class Writer {
 public:
  Writer(Unit& unit, const LayoutProgram& program)
      : program_(program), record_(unit), walker_(program, record_) {}

  void write(int value) {
    const Op& op = walker_.next_data();
    if (op.kind != OpKind::kI) fail_kind(program_, op, "an integer");
    format_integer(record_.field(op.width), op.width, value);
  }
  void write(double value) {
    const Op& op = walker_.next_data();
    if (op.kind == OpKind::kF) {
      // The scale factor plays no part in F output; only the E branch below passes it on.
      format_fixed(record_.field(op.width), op.width, op.decimals, value);
      return;
    }
    if (op.kind != OpKind::kE) fail_kind(program_, op, "a real value");
    format_exponent(record_.field(op.width), op.width, op.decimals, walker_.scale(), value);
  }
  void write(float value) { write(static_cast<double>(value)); }
  void write(std::string_view text) {
    const Op& op = walker_.next_data();
    if (op.kind != OpKind::kA) fail_kind(program_, op, "a character value");
    const int width = op.width == 0 ? static_cast<int>(text.size()) : op.width;
    format_text(record_.field(width), width, text);
  }
  template <class T>
  void write(std::span<const T> values) {
    for (const T& v : values) write(v);
  }
  void finish() {
    // The walker finishes first, while the record can still change; finish_statement() then writes
    // it. No destructor does this, so a statement that skips finish() loses its last record.
    walker_.finish();
    record_.finish_statement();
  }

 private:
  const LayoutProgram& program_;
  OutputRecord record_;
  LayoutWalker<OutputRecord> walker_;
};

}  // namespace

namespace detail {

// Values are stored as they are parsed, so when a later field fails, the earlier variables already
// hold their new contents.
void read_refs(int unit, const Layout& layout, std::span<const ValueRef> refs) {
  Reader reader(unit_for_transfer(unit), layout.program());
  for (const ValueRef& ref : refs) {
    std::visit(
        [&](auto target) {
          // A ValueRef holds either a pointer to one variable or a span; the span goes to the
          // overload that reads its elements one by one, each using the next data field.
          if constexpr (std::is_pointer_v<decltype(target)>)
            reader.read(*target);
          else
            reader.read(target);
        },
        ref);
  }
  reader.finish();
}

// An error part-way leaves the records already ended with the unit, while the one being built is
// dropped.
void write_refs(int unit, const Layout& layout, std::span<const ConstValueRef> refs) {
  Writer writer(unit_for_transfer(unit), layout.program());
  for (const ConstValueRef& ref : refs) {
    std::visit(
        [&](const auto& source) {
          using T = std::decay_t<decltype(source)>;
          if constexpr (std::is_pointer_v<T>) {
            if constexpr (std::is_same_v<T, const std::string*>)
              writer.write(std::string_view(*source));
            else
              writer.write(*source);
          } else if constexpr (std::is_same_v<T, std::string_view>) {
            writer.write(source);
          } else if constexpr (std::is_same_v<T, std::span<const std::string>>) {
            for (const std::string& s : source) writer.write(std::string_view(s));
          } else {
            writer.write(source);
          }
        },
        ref);
  }
  writer.finish();
}

void write_list(int unit, const Layout& layout, const OutputList& list) {
  Writer writer(unit_for_transfer(unit), layout.program());
  // The list keeps its values in one array per type and their order in kinds(), so each array has
  // its own cursor: kinds int, real, int take ints()[0], reals()[0], ints()[1].
  std::size_t next_int = 0, next_real = 0, next_text = 0;
  for (const OutputList::Kind kind : list.kinds()) {
    switch (kind) {
      case OutputList::Kind::kInt:
        writer.write(list.ints()[next_int++]);
        break;
      case OutputList::Kind::kReal:
        writer.write(list.reals()[next_real++]);
        break;
      case OutputList::Kind::kText:
        writer.write(std::string_view(list.texts()[next_text++]));
        break;
    }
  }
  writer.finish();
}

}  // namespace detail
}  // namespace recordio
