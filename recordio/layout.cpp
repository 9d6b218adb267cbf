// Layouts at run time: the parsed operation list that the readers and writers walk, and the
// one message for a layout text that cannot be parsed.
#include "recordio/layout.h"

#include <memory>
#include <string>
#include <utility>

#include "recordio/errors.h"
#include "recordio/layout_parser.h"
#include "recordio/layout_program.h"

namespace recordio {

void fail_layout(std::string_view text, std::size_t column, std::string_view what, char quoted) {
  std::string reason(what);
  if (quoted != '\0') reason += std::string(" '") + quoted + "'";
  throw FatalError("bad record layout \"" + std::string(text) + "\" at column " +
                   std::to_string(column) + ": " + reason);
}

LayoutProgram parse_layout(std::string_view text) {
  LayoutProgram program;
  program.text = std::string(text);
  layout_detail::LayoutParser(text, &program).parse();
  return program;
}

Layout::Layout(LayoutLiteral text)
    : program_(std::make_shared<const LayoutProgram>(parse_layout(text.text()))) {}

Layout Layout::from_text(std::string_view text) { return Layout(parse_layout(text)); }

Layout::Layout(LayoutProgram program)
    : program_(std::make_shared<const LayoutProgram>(std::move(program))) {}

const std::string& Layout::text() const { return program_->text; }

}  // namespace recordio
