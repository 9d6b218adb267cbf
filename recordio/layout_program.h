// The parsed form of a record layout: a flat list of descriptor operations in which
// groups are marked by begin/end operations that point at each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recordio {

enum class OpKind : std::uint8_t {
  kA,           // character field; width 0 means the length of the value
  kI,           // integer field
  kF,           // fixed-point real field
  kE,           // real field in exponent form
  kSkip,        // nX
  kTab,         // Tn
  kRecordEnd,   // /
  kKeepOpen,    // $
  kLiteral,     // 'text'
  kScale,       // kP
  kGroupBegin,  // r(
  kGroupEnd,    // )
};

struct Op {
  OpKind kind = OpKind::kSkip;
  int repeat = 1;    // repetitions of a data descriptor, or of a group
  int width = 0;     // w of a data descriptor, n of X and T, k of P
  int decimals = 0;  // d of F and E
  int partner = -1;  // index of the matching group begin or end
  std::string text;  // literal text, or the descriptor as written (for messages)

  bool is_data() const { return kind <= OpKind::kE; }
};

struct LayoutProgram {
  std::string text;
  std::vector<Op> ops;
  // Where processing resumes when the layout is used up and values remain: the begin of
  // the last top-level group, or the first operation when there is no group.
  int reversion_start = 0;
  bool has_data = false;
};

// Parses a layout such as "(/, A2, I6, 3I8)"; throws FatalError naming the layout and the
// column of the fault.
LayoutProgram parse_layout(std::string_view text);

}  // namespace recordio
