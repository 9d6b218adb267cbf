// Layout parsing: turns the text of a record layout into the flat operation list that the
// readers and writers walk.
#include <cctype>
#include <string>

#include "recordio/layout_program.h"
#include "recordio/recordio.h"

namespace recordio {
namespace {

Op make_op(OpKind kind, int width = 0, int repeat = 1) {
  Op op;
  op.kind = kind;
  op.width = width;
  op.repeat = repeat;
  return op;
}

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : text_(text) {}

  LayoutProgram parse() {
    program_.text = std::string(text_);
    skip_blanks();
    expect('(');
    parse_list(/*depth=*/0);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the closing parenthesis");
    return std::move(program_);
  }

 private:
  // Parses items up to and including the closing parenthesis of the current level.
  void parse_list(int depth) {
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
        if (c == '/') add(make_op(OpKind::kRecordEnd));
        if (c == '$') add(make_op(OpKind::kKeepOpen));
        need_separator = false;
        continue;
      }
      if (need_separator) fail("missing comma");
      need_separator = parse_item(depth);
    }
  }

  // Parses one item; returns whether a comma (or / or $) must follow it.
  bool parse_item(int depth) {
    const std::size_t item_start = pos_;
    int sign = 1;
    if (text_[pos_] == '-' || text_[pos_] == '+') {
      sign = text_[pos_] == '-' ? -1 : 1;
      ++pos_;
    }
    const int count = read_number(-1);
    skip_blanks();
    if (at_end()) fail("layout ends inside an item");
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
    if (c == 'P') {
      ++pos_;
      if (count < 0) fail("P needs a scale factor");
      add(make_op(OpKind::kScale, sign * count));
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
        add(make_op(OpKind::kSkip, count < 0 ? 1 : count));
        return true;
      case 'T':
        if (count >= 0) fail("repeat count before T");
        add(make_op(OpKind::kTab, read_number(0)));
        if (program_.ops.back().width < 1) fail("T needs a column");
        return true;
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

  void parse_group(int repeat, int depth) {
    const int begin = static_cast<int>(program_.ops.size());
    add(make_op(OpKind::kGroupBegin, 0, repeat));
    parse_list(depth + 1);
    const int end = static_cast<int>(program_.ops.size());
    add(make_op(OpKind::kGroupEnd));
    program_.ops.back().partner = begin;
    program_.ops[static_cast<std::size_t>(begin)].partner = end;
    if (depth == 0) program_.reversion_start = begin;
  }

  void parse_literal(char quote) {
    ++pos_;
    std::string literal;
    for (;;) {
      if (at_end()) fail("unterminated literal text");
      const char c = text_[pos_++];
      if (c != quote) {
        literal += c;
        continue;
      }
      if (!at_end() && text_[pos_] == quote) {
        literal += quote;
        ++pos_;
        continue;
      }
      break;
    }
    add(make_op(OpKind::kLiteral));
    program_.ops.back().text = std::move(literal);
  }

  void parse_real_descriptor(OpKind kind, int count, std::size_t item_start) {
    const int width = read_number(-1);
    if (width < 1) fail("real descriptor needs a width");
    if (at_end() || text_[pos_] != '.') fail("real descriptor needs a decimal count");
    ++pos_;
    const int decimals = read_number(-1);
    if (decimals < 0) fail("real descriptor needs a decimal count");
    if (decimals > 60) fail("too many decimals");
    // An exponent width (E15.7E3) is accepted and ignored: two-digit exponents are written.
    if (kind == OpKind::kE && !at_end() &&
        std::toupper(static_cast<unsigned char>(text_[pos_])) == 'E') {
      ++pos_;
      read_number(-1);
    }
    add_data(kind, count, width, decimals, item_start);
  }

  void add_data(OpKind kind, int count, int width, int decimals, std::size_t item_start) {
    if (width > 100000) fail("field too wide");
    std::string spelled(text_.substr(item_start, pos_ - item_start));
    // Messages name the descriptor without its repeat count: I8, not 9I8.
    std::size_t first = 0;
    while (first < spelled.size() && std::isdigit(static_cast<unsigned char>(spelled[first])))
      ++first;
    add(make_op(kind, width, count < 0 ? 1 : count));
    program_.ops.back().decimals = decimals;
    program_.ops.back().text = spelled.substr(first);
    program_.has_data = true;
  }

  void add(Op op) { program_.ops.push_back(std::move(op)); }

  // Reads an unsigned number; returns `missing` when there is none.
  int read_number(int missing) {
    skip_blanks();
    if (at_end() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return missing;
    long value = 0;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > 1000000) fail("number too large");
    }
    return static_cast<int>(value);
  }

  void expect(char c) {
    if (at_end() || text_[pos_] != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }

  [[noreturn]] void fail(const std::string& what) const {
    throw FatalError("bad record layout \"" + std::string(text_) + "\" at column " +
                     std::to_string(pos_ + 1) + ": " + what);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  LayoutProgram program_;
};

}  // namespace

LayoutProgram parse_layout(std::string_view text) { return LayoutParser(text).parse(); }

Layout::Layout(std::string_view text)
    : program_(std::make_shared<const LayoutProgram>(parse_layout(text))) {}

const std::string& Layout::text() const { return program_->text; }

}  // namespace recordio
