// Checks of the values given on floodens' command line: "" for a value it takes, else why it
// is refused, in words a user can act on ("must be a whole number from 0 up (0: one per core),
// got "-3""). The range checks of the command-line library print the bounds of the type,
// which for a real number is a 309-digit figure.
#pragma once

#include <string>

namespace floodens {

// A whole number (an optional "+", then digits, or "-" and digits) of `minimum` or more;
// `wanted` says what is asked for, e.g. "a whole number from 0 up (0: one per core)".
std::string whole_number_problem(const std::string& text, int minimum, const std::string& wanted);

// A finite real number from `low` to `high`, both included.
std::string real_number_problem(const std::string& text, double low, double high,
                                const std::string& wanted);

}  // namespace floodens
