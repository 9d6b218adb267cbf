/*
 * Checks option values with std::from_chars, which skips no leading blanks and ignores the locale.
 * A value passes when the number fills the whole text and lies in range; otherwise both checks
 * word their refusal through the same helper.
 */
#include "ensemble/option_values.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "ensemble/text_util.h"

namespace floodens {
namespace {

std::string refused(const std::string& text, const std::string& wanted) {
  return "must be " + wanted + ", got " + quoted_value(text);
}

// Where a number's digits start: after one leading "+", which from_chars does not take.
const char* number_start(const std::string& text) {
  const char* begin = text.data();
  // A lone "+" and "+-5" keep their plus, so from_chars refuses them.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  return begin;
}

}  // namespace

std::string whole_number_problem(const std::string& text, int minimum, const std::string& wanted) {
  const char* end = text.data() + text.size();
  int value = 0;
  const auto [stop, error] = std::from_chars(number_start(text), end, value);
  // "12x" leaves stop before the end and "99999999999" sets an error, so both are refused.
  if (text.empty() || error != std::errc() || stop != end || value < minimum) {
    return refused(text, wanted);
  }
  return "";
}

std::string real_number_problem(const std::string& text, double low, double high,
                                const std::string& wanted) {
  const char* end = text.data() + text.size();
  double value = 0.0;
  const auto [stop, error] = std::from_chars(number_start(text), end, value);
  // from_chars also reads "inf" and "nan"; NaN would pass both range comparisons, hence isfinite.
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < low ||
      value > high) {
    return refused(text, wanted);
  }
  return "";
}

}  // namespace floodens
