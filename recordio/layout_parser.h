// The parser of record layout texts such as "(/, A2, I6, 3I8)". It runs in two modes with
// the same code and the same error routine: building the operation list at run time, and
// checking a layout literal while the code compiles (a fault then stops the compilation at
// the call of fail_layout, whose arguments show the layout, column and reason).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "recordio/layout_program.h"

namespace recordio {

// Ends the program with "bad record layout "<text>" at column <column>: <what>[ '<c>']".
// Not constexpr on purpose: reaching it while compiling is the compile-time error.
[[noreturn]] void fail_layout(std::string_view text, std::size_t column, std::string_view what,
                              char quoted);

namespace layout_detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Parses `text`; appends the operations to `program` when it is given (run time), or only
// checks the text when it is null (compile time).
class LayoutParser {
 public:
  constexpr LayoutParser(std::string_view text, LayoutProgram* program)
      : text_(text), program_(program) {}

  constexpr void parse() {
    skip_blanks();
    expect('(');
    parse_list(/*depth=*/0);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the closing parenthesis");
  }

 private:
  // Parses items up to and including the closing parenthesis of the current level.
  constexpr void parse_list(int depth) {
    bool need_separator = false;
    for (;;) {
      skip_blanks();
      if (at_end()) fail("missing closing parenthesis");
      const char c = text_[pos_];
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        need_separator = false;
        continue;
      }
      if (c == '/' || c == '$' || c == ':') {
        ++pos_;
        if (c == '/') add(OpKind::kRecordEnd);
        if (c == '$') add(OpKind::kKeepOpen);
        need_separator = false;
        continue;
      }
      if (need_separator) fail("missing comma");
      need_separator = parse_item(depth);
    }
  }

  // Parses one item; returns whether a comma (or / or $) must follow it.
  constexpr bool parse_item(int depth) {
    const std::size_t item_start = pos_;
    int sign = 1;
    if (text_[pos_] == '-' || text_[pos_] == '+') {
      sign = text_[pos_] == '-' ? -1 : 1;
      ++pos_;
    }
    const int count = read_number(-1);
    skip_blanks();
    if (at_end()) fail("layout ends inside an item");
    const char c = to_upper(text_[pos_]);
    if (c == 'P') {
      ++pos_;
      if (count < 0) fail("P needs a scale factor");
      add(OpKind::kScale, sign * count);
      return false;  // 1PE13.5 needs no comma
    }
    if (sign < 0) fail("unexpected sign");
    if (count == 0) fail("zero repeat count");
    if (c == '(') {
      ++pos_;
      parse_group(count < 0 ? 1 : count, depth);
      return true;
    }
    if (c == '\'' || c == '"') {
      if (count >= 0) fail("repeat count before literal text");
      parse_literal(c);
      return true;
    }
    ++pos_;
    switch (c) {
      case 'X':
        add(OpKind::kSkip, count < 0 ? 1 : count);
        return true;
      case 'T': {
        if (count >= 0) fail("repeat count before T");
        const int column = read_number(0);
        add(OpKind::kTab, column);
        if (column < 1) fail("T needs a column");
        return true;
      }
      case 'A':
        add_data(OpKind::kA, count, read_number(0), 0, item_start);
        return true;
      case 'I':
        add_data(OpKind::kI, count, read_number(0), 0, item_start);
        return true;
      case 'F':
      case 'E':
      case 'D':
        parse_real_descriptor(c == 'F' ? OpKind::kF : OpKind::kE, count, item_start);
        return true;
      default:
        --pos_;
        fail("unknown descriptor");
    }
    return true;
  }

  constexpr void parse_group(int repeat, int depth) {
    const int begin = op_count();
    add(OpKind::kGroupBegin, 0, repeat);
    parse_list(depth + 1);
    const int end = op_count();
    add(OpKind::kGroupEnd);
    if (program_ == nullptr) return;
    program_->ops.back().partner = begin;
    program_->ops[static_cast<std::size_t>(begin)].partner = end;
    if (depth == 0) program_->reversion_start = begin;
  }

  constexpr void parse_literal(char quote) {
    ++pos_;
    if (program_ != nullptr) add(OpKind::kLiteral);
    for (;;) {
      if (at_end()) fail("unterminated literal text");
      const char c = text_[pos_++];
      if (c != quote) {
        append_literal(c);
        continue;
      }
      if (!at_end() && text_[pos_] == quote) {
        append_literal(quote);
        ++pos_;
        continue;
      }
      break;
    }
    if (program_ == nullptr) add(OpKind::kLiteral);
  }

  constexpr void parse_real_descriptor(OpKind kind, int count, std::size_t item_start) {
    const int width = read_number(-1);
    if (width < 1) fail("real descriptor needs a width");
    if (at_end() || text_[pos_] != '.') fail("real descriptor needs a decimal count");
    ++pos_;
    const int decimals = read_number(-1);
    if (decimals < 0) fail("real descriptor needs a decimal count");
    if (decimals > 60) fail("too many decimals");
    // An exponent width (E15.7E3) is accepted and ignored: two-digit exponents are written.
    if (kind == OpKind::kE && !at_end() && to_upper(text_[pos_]) == 'E') {
      ++pos_;
      read_number(-1);
    }
    add_data(kind, count, width, decimals, item_start);
  }

  constexpr void add_data(OpKind kind, int count, int width, int decimals, std::size_t item_start) {
    if (width > 100000) fail("field too wide");
    if (program_ == nullptr) return;
    // Messages name the descriptor without its repeat count: I8, not 9I8.
    std::string_view spelled = text_.substr(item_start, pos_ - item_start);
    while (!spelled.empty() && is_digit(spelled.front())) spelled.remove_prefix(1);
    add(kind, width, count < 0 ? 1 : count);
    program_->ops.back().decimals = decimals;
    program_->ops.back().text = std::string(spelled);
    program_->has_data = true;
  }

  constexpr void add(OpKind kind, int width = 0, int repeat = 1) {
    if (program_ == nullptr) {
      ++checked_ops_;
      return;
    }
    Op op;
    op.kind = kind;
    op.width = width;
    op.repeat = repeat;
    program_->ops.push_back(std::move(op));
  }

  constexpr void append_literal(char c) {
    if (program_ != nullptr) program_->ops.back().text += c;
  }

  constexpr int op_count() const {
    return program_ == nullptr ? checked_ops_ : static_cast<int>(program_->ops.size());
  }

  // Reads an unsigned number; returns `missing` when there is none.
  constexpr int read_number(int missing) {
    skip_blanks();
    if (at_end() || !is_digit(text_[pos_])) return missing;
    long value = 0;
    while (!at_end() && is_digit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > 1000000) fail("number too large");
    }
    return static_cast<int>(value);
  }

  constexpr void expect(char c) {
    if (at_end() || text_[pos_] != c) fail("expected", c);
    ++pos_;
  }
  constexpr void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  constexpr bool at_end() const { return pos_ >= text_.size(); }

  // Every reason is a non-empty text, so this always ends in fail_layout; the test keeps
  // the function one that can be evaluated while compiling up to that call.
  constexpr void fail(std::string_view what, char quoted = '\0') const {
    if (!what.empty()) fail_layout(text_, pos_ + 1, what, quoted);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  LayoutProgram* program_;
  int checked_ops_ = 0;
};

}  // namespace layout_detail

// Checks a layout text without building anything; usable while compiling.
constexpr void check_layout(std::string_view text) {
  layout_detail::LayoutParser(text, nullptr).parse();
}

}  // namespace recordio
