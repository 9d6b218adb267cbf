// Free-form (list-directed) transfers: input values separated by blanks, commas and line
// ends, with r*v repeats and a slash that ends the read; output in the widths the reference
// compiler uses, so that console lines and free-form files match its spacing.
#include "recordio/free_form.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "recordio/fields.h"
#include "recordio/message_text.h"
#include "recordio/units.h"

namespace recordio {
namespace {

enum class ItemKind { kValue, kNull, kSlash, kEnd };

// Splits the records of one free-form read into value items.
class ItemScanner {
 public:
  explicit ItemScanner(Unit& unit) : unit_(unit) {}

  // Reads the record the statement starts with; false at the end of the file.
  bool start() { return fetch(); }

  // The next item; for kValue its text is in value().
  ItemKind next() {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return repeat_is_null_ ? ItemKind::kNull : ItemKind::kValue;
    }
    if (slash_seen_) return ItemKind::kSlash;
    for (;;) {
      while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
      if (pos_ == line_.size()) {
        if (!fetch()) return ItemKind::kEnd;
        continue;
      }
      const char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        if (separator_pending_) {  // the comma that ends the previous value
          separator_pending_ = false;
          continue;
        }
        return ItemKind::kNull;
      }
      if (c == '/') {
        slash_seen_ = true;
        return ItemKind::kSlash;
      }
      separator_pending_ = true;
      return scan_value();
    }
  }

  const std::string& value() const { return value_; }
  Unit& unit() { return unit_; }

 private:
  bool fetch() {
    pos_ = 0;
    return unit_.next_record(line_);
  }

  static bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

  ItemKind scan_value() {
    // r*v and r*: a repeat count is digits followed by an asterisk.
    std::size_t end = pos_;
    while (end < line_.size() && line_[end] >= '0' && line_[end] <= '9') ++end;
    if (end > pos_ && end < line_.size() && line_[end] == '*') {
      int count = 0;
      std::from_chars(line_.data() + pos_, line_.data() + end, count);
      pos_ = end + 1;
      if (count < 1) count = 1;
      repeat_is_null_ = pos_ == line_.size() || ends_value(line_[pos_]);
      if (!repeat_is_null_) scan_text();
      repeats_left_ = count - 1;
      return repeat_is_null_ ? ItemKind::kNull : ItemKind::kValue;
    }
    scan_text();
    return ItemKind::kValue;
  }

  // A quoted string (doubled quotes stand for one) or the characters up to a separator.
  void scan_text() {
    value_.clear();
    const char quote = line_[pos_];
    if (quote == '\'' || quote == '"') {
      ++pos_;
      while (pos_ < line_.size()) {
        const char c = line_[pos_++];
        if (c != quote) {
          value_ += c;
          continue;
        }
        if (pos_ < line_.size() && line_[pos_] == quote) {
          value_ += quote;
          ++pos_;
          continue;
        }
        break;
      }
      return;
    }
    while (pos_ < line_.size() && !ends_value(line_[pos_])) value_ += line_[pos_++];
  }

  Unit& unit_;
  std::string_view line_;
  std::size_t pos_ = 0;
  std::string value_;
  int repeats_left_ = 0;
  bool repeat_is_null_ = false;
  bool separator_pending_ = false;
  bool slash_seen_ = false;
};

bool is_integer_text(const std::string& text) {
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool convert(const std::string& text, int& value) {
  return is_integer_text(text) && parse_integer_field(text, value);
}
bool convert(const std::string& text, double& value) {
  RealText real;
  if (!real.parse(text, 0, 0)) return false;
  value = real.to_double();
  return true;
}
bool convert(const std::string& text, float& value) {
  RealText real;
  if (!real.parse(text, 0, 0)) return false;
  value = real.to_float();
  return true;
}
// A character value fills the variable from the left and is blank-padded or cut to its length.
bool convert(const std::string& text, std::string& value) {
  const std::size_t length = value.size();
  value.assign(text, 0, std::min(length, text.size()));
  value.resize(length, ' ');
  return true;
}

const char* kind_name(const int&) { return "an integer"; }
const char* kind_name(const double&) { return "a real number"; }
const char* kind_name(const float&) { return "a real number"; }
const char* kind_name(const std::string&) { return "a character value"; }

class FreeReader {
 public:
  FreeReader(Unit& unit, bool quiet, std::string_view context)
      : scanner_(unit), quiet_(quiet), context_(context) {}

  ReadStatus start() {
    if (scanner_.start()) return ReadStatus::kOk;
    return end_of_file();
  }

  // Fills one destination; kOk also after a slash (the destination is left as it was).
  template <class T>
  ReadStatus read(T& destination) {
    if (done_) return ReadStatus::kOk;
    switch (scanner_.next()) {
      case ItemKind::kSlash:
        done_ = true;
        return ReadStatus::kOk;
      case ItemKind::kEnd:
        return end_of_file();
      case ItemKind::kNull:
        return ReadStatus::kOk;
      case ItemKind::kValue:
        break;
    }
    T converted = destination;
    if (!convert(scanner_.value(), converted)) {
      if (quiet_) return ReadStatus::kBadValue;
      throw FatalError(scanner_.unit().describe_record() + in_context() + ": expected " +
                       kind_name(destination) + ", got " + quote_input(scanner_.value()));
    }
    destination = std::move(converted);
    return ReadStatus::kOk;
  }

 private:
  ReadStatus end_of_file() {
    if (quiet_) return ReadStatus::kEnd;
    scanner_.unit().fail_end_of_file(context_);
  }

  // " (raster row 3 of 11)" when the caller named what it reads.
  std::string in_context() const {
    return context_.empty() ? std::string() : " (" + std::string(context_) + ")";
  }

  ItemScanner scanner_;
  bool quiet_;
  std::string_view context_;
  bool done_ = false;
};

// Free-form number widths of the reference compiler: integers in 11 columns, 64-bit reals
// with 17 significant digits in 25 columns, 32-bit reals with 9 in 16; fixed-point form for
// magnitudes from 0.1 below 10^digits, exponent form otherwise.
void append_integer(std::string& line, int value) {
  char field[11];
  format_integer(field, 11, value);
  line.append(field, 11);
}

void append_real(std::string& line, double value, int digits, int width, int exponent_digits) {
  const int blanks_after = exponent_digits + 2;  // where the exponent would stand
  char field[40];
  if (std::isnan(value) || std::isinf(value)) {
    format_fixed(field, width, 0, value);
    line.append(field, static_cast<std::size_t>(width));
    return;
  }
  char sci[64] = {};  // to_chars does not terminate the text that atoi reads below
  const auto result =
      std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, digits - 1);
  *result.ptr = '\0';  // for atoi below
  const char* e =
      static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(result.ptr - sci)));
  const int exponent = value == 0.0 ? 0 : std::atoi(e + 1);
  if (exponent >= -1 && exponent < digits) {
    format_fixed(field, width - blanks_after, digits - 1 - exponent, value);
    line.append(field, static_cast<std::size_t>(width - blanks_after));
    line.append(static_cast<std::size_t>(blanks_after), ' ');
    return;
  }
  // d.ddddE+eee with the exponent in `exponent_digits` digits.
  char text[64];
  std::size_t len = static_cast<std::size_t>(e - sci);
  std::memcpy(text, sci, len);
  text[len++] = 'E';
  text[len++] = exponent < 0 ? '-' : '+';
  int magnitude = exponent < 0 ? -exponent : exponent;
  for (int i = exponent_digits - 1; i >= 0; --i) {
    text[len + static_cast<std::size_t>(i)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  len += static_cast<std::size_t>(exponent_digits);
  line.append(static_cast<std::size_t>(width) - len, ' ');
  line.append(text, len);
}

void append_value(std::string& line, int value) { append_integer(line, value); }
void append_value(std::string& line, double value) { append_real(line, value, 17, 25, 3); }
void append_value(std::string& line, float value) {
  append_real(line, static_cast<double>(value), 9, 16, 2);
}

class FreeWriter {
 public:
  FreeWriter() { line_ = " "; }

  void text(std::string_view s) {
    if (!first_ && !previous_text_) line_ += ' ';
    line_.append(s);
    first_ = false;
    previous_text_ = true;
  }
  template <class T>
  void number(T value) {
    if (!first_) line_ += ' ';
    append_value(line_, value);
    first_ = false;
    previous_text_ = false;
  }
  const std::string& line() const { return line_; }

 private:
  std::string line_;
  bool first_ = true;
  bool previous_text_ = false;
};

// One raster row: whole records whose blank-separated values number exactly the row's
// length. A row normally stands on one record; a row continued over several records (as a
// writer with a fixed record length leaves it) is read as one while its records end where
// the row ends.
template <class T>
void read_row(int unit_number, std::string_view context, std::span<T> values) {
  Unit& unit = unit_for_transfer(unit_number);
  const std::string where_suffix = context.empty() ? "" : " (" + std::string(context) + ")";
  const std::size_t wanted = values.size();
  std::size_t count = 0;
  long first_record = 0;
  std::string_view line;
  while (count < wanted) {
    if (!unit.next_record(line)) {
      if (count == 0) unit.fail_end_of_file(context);
      throw FatalError(record_place(unit_number, first_record) + where_suffix + ": the row holds " +
                       std::to_string(count) + " values where ncols is " +
                       std::to_string(wanted) + ", and the file ends after it");
    }
    const bool first_line = count == 0;
    if (first_line) first_record = unit.records();
    std::size_t on_line = 0;
    std::size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
      if (p == line.size()) break;
      const std::size_t start = p;
      while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
      const std::string token(line.substr(start, p - start));
      ++on_line;
      if (token.find(',') != std::string::npos) {
        const std::size_t comma = token.find(',');
        const bool decimal = comma > 0 && comma + 1 < token.size() &&
                             std::isdigit(static_cast<unsigned char>(token[comma - 1])) &&
                             std::isdigit(static_cast<unsigned char>(token[comma + 1]));
        throw FatalError(unit.describe_record() + where_suffix + ": " + quote_input(token) +
                         (decimal ? " has a decimal comma: the decimal separator is a point"
                                  : " holds a comma: the values of a row are separated by blanks"));
      }
      if (count + on_line > wanted) continue;  // counted for the message below
      T value{};
      if (!convert(token, value)) {
        throw FatalError(unit.describe_record() + where_suffix + ": expected " +
                         kind_name(value) + ", got " + quote_input(token));
      }
      values[count + on_line - 1] = value;
    }
    if (count + on_line > wanted) {
      if (first_line) {
        throw FatalError(unit.describe_record() + where_suffix + ": the row holds " +
                         std::to_string(on_line) + " values where ncols is " +
                         std::to_string(wanted));
      }
      // The row's records ended short of ncols, so the next row's values ran into it.
      throw FatalError(record_place(unit_number, first_record) + where_suffix + ": the row holds " +
                       std::to_string(count) + " values where ncols is " +
                       std::to_string(wanted));
    }
    count += on_line;
  }
}

}  // namespace

void read_raster_row(int unit, std::string_view context, std::span<float> values) {
  read_row(unit, context, values);
}
void read_raster_row(int unit, std::string_view context, std::span<int> values) {
  read_row(unit, context, values);
}

namespace detail {

ReadStatus read_free_refs(int unit, std::span<const ValueRef> refs, bool quiet,
                          std::string_view context) {
  FreeReader reader(unit_for_transfer(unit), quiet, context);
  ReadStatus status = reader.start();
  for (const ValueRef& ref : refs) {
    if (status != ReadStatus::kOk) break;
    std::visit(
        [&](auto target) {
          if constexpr (std::is_pointer_v<decltype(target)>) {
            status = reader.read(*target);
          } else {
            for (auto& element : target) {
              status = reader.read(element);
              if (status != ReadStatus::kOk) break;
            }
          }
        },
        ref);
  }
  return status;
}

void write_free_refs(int unit, std::span<const ConstValueRef> refs) {
  Unit& target_unit = unit_for_transfer(unit);
  FreeWriter writer;
  for (const ConstValueRef& ref : refs) {
    std::visit(
        [&](const auto& source) {
          using T = std::decay_t<decltype(source)>;
          if constexpr (std::is_same_v<T, std::string_view>) {
            writer.text(source);
          } else if constexpr (std::is_same_v<T, const std::string*>) {
            writer.text(*source);
          } else if constexpr (std::is_pointer_v<T>) {
            writer.number(*source);
          } else if constexpr (std::is_same_v<T, std::span<const std::string>>) {
            for (const std::string& s : source) writer.text(s);
          } else {
            for (const auto& v : source) writer.number(v);
          }
        },
        ref);
  }
  target_unit.write_record(writer.line(), true);
}

}  // namespace detail
}  // namespace recordio
