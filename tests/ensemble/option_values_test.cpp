/*
 * Checks the two validators behind numeric options: each takes an option's text and its bounds and
 * answers with a finished refusal sentence, or with no complaint. The refusal is compared whole,
 * so its wording and quoting are part of the contract, while the caller supplies the phrase that
 * says what was wanted.
 */
#include "ensemble/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OptionValues, WholeNumbersFromTheirMinimumAreTakenAndTheRestRefusedPlainly) {
  const std::string wanted = "a whole number from 0 up (0: one per core)";
  struct Case {
    std::string text;
    int minimum;
    bool taken;
  };
  // The edges matter here: 2147483647 is the largest 32-bit int, and one more must be refused, not
  // wrapped. "3x" and "2.5" start with a valid number, so a parser that stops at the first odd
  // character would wrongly take them.
  const Case cases[] = {
      {"0", 0, true},    {"7", 0, true},    {"+2", 0, true},   {"2147483647", 0, true},
      {"1", 1, true},    {"0", 1, false},   {"-3", 0, false},  {"-0", 1, false},
      {"", 0, false},    {"abc", 0, false}, {"2.5", 0, false}, {"3x", 0, false},
      {" 3", 0, false},  {"+", 0, false},   {"+-3", 0, false}, {"2147483648", 0, false},
      {"1e3", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" from " + std::to_string(c.minimum));
    const std::string problem = floodens::whole_number_problem(c.text, c.minimum, wanted);
    if (c.taken) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem, "must be " + wanted + ", got \"" + c.text + "\"");
    }
  }
}

TEST(OptionValues, RealNumbersInTheirRangeAreTakenAndTheRestRefusedPlainly) {
  struct Case {
    std::string text;
    double low, high;
    bool taken;
  };
  // The largest finite double, so the upper bound excludes only infinity and texts such as 1e400
  // that overflow. NaN compares false with both bounds, so "below low or above high" alone would
  // not catch it.
  const double big = 1.7976931348623157e308;
  const Case cases[] = {
      {"0", 0.0, 1.0, true},     {"1", 0.0, 1.0, true},      {"0.9", 0.0, 1.0, true},
      {"+0.5", 0.0, 1.0, true},  {"1e-3", 0.0, 1.0, true},   {"1.0000001", 0.0, 1.0, false},
      {"-0.1", 0.0, 1.0, false}, {"2", 0.0, 1.0, false},     {"nan", 0.0, big, false},
      {"inf", 0.0, big, false},  {"1e400", 0.0, big, false}, {"0.5m", 0.0, big, false},
      {"", 0.0, big, false},     {"1e300", 0.0, big, true},  {"-0", 0.0, big, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const std::string problem = floodens::real_number_problem(c.text, c.low, c.high, "a depth");
    EXPECT_EQ(problem, c.taken ? "" : "must be a depth, got \"" + c.text + "\"");
  }
}

TEST(OptionValues, ARefusedValueIsQuotedWithItsControlBytesEscaped) {
  // The text holds a real newline, while the message must show a backslash and an n, keeping the
  // refusal on one line.
  EXPECT_EQ(floodens::whole_number_problem("1\n2", 0, "a count"), "must be a count, got \"1\\n2\"");
}

}  // namespace
