/*
 * Turns typed times into seconds: parse_duration reads one number with its unit, and
 * parse_time_list cuts a list at its commas and hands over each item, so one bad item refuses the
 * whole list.
 */
#include "sheetflow/checkpoint/duration.h"

#include <charconv>
#include <cmath>
#include <string>

namespace sheetflow {

std::optional<double> parse_duration(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  double scale = 0.0;
  if (unit.empty() || unit == "s") {
    scale = 1.0;
  } else if (unit == "min" || unit == "m") {
    scale = 60.0;
  } else if (unit == "h") {
    scale = 3600.0;
  } else if (unit == "d") {
    scale = 86400.0;
  } else {
    return std::nullopt;
  }
  // from_chars also reads "inf", "nan" and a minus sign, which are refused here.
  if (!std::isfinite(value) || value < 0.0) return std::nullopt;
  // "1.5h" gives 1.5 * 3600 = 5400.
  return value * scale;
}

std::optional<std::vector<double>> parse_time_list(std::string_view text) {
  std::vector<double> times;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, substr(0, npos) takes the rest. A trailing comma leaves an empty item,
    // which parse_duration refuses.
    const auto seconds = parse_duration(text.substr(0, comma));
    if (!seconds) return std::nullopt;
    times.push_back(*seconds);
    if (comma == std::string_view::npos) return times;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace sheetflow
