// Durations and simulated times written on the command line or in the environment:
// "30s", "10min", "1.5h", "2d" or a plain number of seconds.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sheetflow {

// Seconds of a duration, or nothing when the text is not one: a number that is not negative,
// then nothing (seconds) or one of the units s, min, h, d.
std::optional<double> parse_duration(std::string_view text);

// Seconds of a comma-separated list of times in the same form, in the order given, or
// nothing when an item is not a time or the list is empty.
std::optional<std::vector<double>> parse_time_list(std::string_view text);

}  // namespace sheetflow
