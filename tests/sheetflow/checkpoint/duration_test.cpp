/*
 * Checks that duration text turns into seconds, singly and in comma-separated lists, and that
 * malformed text gives an empty optional.
 */
#include "sheetflow/checkpoint/duration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sheetflow {
namespace {

// Outer blanks are accepted, inner ones refused; one number takes at most one unit, so 1.5h gives
// 5400 but 1h30min fails.
TEST(ParseDuration, UnitsAndRefusals) {
  const struct {
    const char* text;
    // Keeps a refusal distinct from the valid 0.0.
    std::optional<double> seconds;
  } cases[] = {
      {"30s", 30.0},    {"30", 30.0},       {"10min", 600.0}, {"10m", 600.0},
      {"1.5h", 5400.0}, {"2d", 172800.0},   {" 45s ", 45.0},  {"0", 0.0},
      {"", std::nullopt},     {"s", std::nullopt},     {"10 min", std::nullopt},
      {"-5s", std::nullopt},  {"10sec", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt},  {"1h30min", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_duration(c.text), c.seconds) << '"' << c.text << '"';
  }
}

TEST(ParseTimeList, ItemsInTheOrderGiven) {
  // Sorting ascending would break this: 21600 stays ahead of 1800.
  EXPECT_EQ(parse_time_list("6h,3600,30min"), (std::vector<double>{21600.0, 3600.0, 1800.0}));
  EXPECT_EQ(parse_time_list("120"), (std::vector<double>{120.0}));
  EXPECT_EQ(parse_time_list(""), std::nullopt);
  // One empty or unreadable item refuses the whole list.
  EXPECT_EQ(parse_time_list("1h,"), std::nullopt);
  EXPECT_EQ(parse_time_list("1h,,2h"), std::nullopt);
  EXPECT_EQ(parse_time_list("1h,x"), std::nullopt);
}

}  // namespace
}  // namespace sheetflow
