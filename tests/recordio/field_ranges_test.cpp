// The ranges that messages quote for a field too narrow for a value: each end must fit the
// field and the next value beyond it (one unit of the last decimal further) must not.
#include <gtest/gtest.h>

#include <cmath>

#include "recordio/fields.h"

namespace {

struct FixedCase {
  int width, decimals;
  const char* range;
  double low, high;
};

TEST(FieldRanges, FixedRangesAreWhatFits) {
  const FixedCase cases[] = {
      {6, 1, "-999.9 to 9999.9", -999.9, 9999.9},
      {8, 3, "-999.999 to 9999.999", -999.999, 9999.999},
      {6, 0, "-9999 to 99999", -9999.0, 99999.0},
      {10, 3, "-99999.999 to 999999.999", -99999.999, 999999.999},
      {4, 2, "-0.99 to 9.99", -0.99, 9.99},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "F" << c.width << "." << c.decimals);
    EXPECT_EQ(recordio::fixed_range(c.width, c.decimals), c.range);
    const double unit = std::pow(10.0, -c.decimals);
    EXPECT_TRUE(recordio::fits_fixed(c.width, c.decimals, c.high));
    EXPECT_FALSE(recordio::fits_fixed(c.width, c.decimals, c.high + unit));
    EXPECT_TRUE(recordio::fits_fixed(c.width, c.decimals, c.low));
    EXPECT_FALSE(recordio::fits_fixed(c.width, c.decimals, c.low - unit));
  }
}

TEST(FieldRanges, IntegerRangesAreWhatFits) {
  const struct {
    int width;
    const char* range;
    long long low, high;
  } cases[] = {
      {1, "0 to 9", 0, 9}, {2, "-9 to 99", -9, 99}, {6, "-99999 to 999999", -99999, 999999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "I" << c.width);
    EXPECT_EQ(recordio::integer_range(c.width), c.range);
    EXPECT_TRUE(recordio::fits_integer(c.width, c.high));
    EXPECT_FALSE(recordio::fits_integer(c.width, c.high + 1));
    EXPECT_TRUE(recordio::fits_integer(c.width, c.low));
    EXPECT_FALSE(recordio::fits_integer(c.width, c.low - 1));
  }
}

}  // namespace
