// Record layouts such as "(/, A2, I6, 9I8)": checked while the code compiles when written in
// the code, parsed once into the program that the transfers walk.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "recordio/layout_parser.h"

namespace recordio {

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

}  // namespace recordio
