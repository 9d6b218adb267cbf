#include "recordio/row_layout.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace recordio {

namespace {

// The most values the fixed row layouts of the formats hold in one record.
constexpr int kFixedRowValues = 2500;

}  // namespace

int row_repeat_count(int values) { return std::max(kFixedRowValues, values); }

Layout row_layout(std::string_view text, int values) {
  const std::size_t slot = text.find("{}");
  assert(slot != std::string_view::npos && "a row layout needs a {} for its repeat count");
  std::string filled(text.substr(0, slot));
  filled += std::to_string(row_repeat_count(values));
  filled += text.substr(slot + 2);
  return Layout::from_text(filled);
}

}  // namespace recordio
