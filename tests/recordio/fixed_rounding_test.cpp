// The fast fixed-point path must round exactly as the C library's %.*f does, exact binary
// ties going to the even digit; compared here over many values, ties included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "recordio/fields.h"

namespace {

std::string with_format_fixed(int decimals, double value) {
  char out[40];
  recordio::format_fixed(out, 40, decimals, value);
  return std::string(out, 40);
}

std::string with_printf(int decimals, double value) {
  char out[64];
  // Fw.0 adds the decimal point after the rounded integer.
  std::snprintf(out, sizeof out, decimals == 0 ? "%39.*f." : "%40.*f", decimals, value);
  return out;
}

}  // namespace

TEST(FixedRounding, AgreesWithPrintf) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> magnitude(-6.0, 14.0);
  std::uniform_int_distribution<int> decimals_of(1, 12);
  std::uniform_int_distribution<std::int64_t> numerator(-4000000, 4000000);
  std::uniform_int_distribution<int> shift(1, 12);
  int mismatches = 0;
  for (int n = 0; n < 200000 && mismatches < 10; ++n) {
    const int decimals = decimals_of(random);
    double value;
    if (n % 2 == 0) {
      // Dyadic fractions: many are exact ties at some number of decimals.
      value = std::ldexp(static_cast<double>(numerator(random)), -shift(random));
    } else {
      value = std::pow(10.0, magnitude(random)) * (n % 4 == 1 ? 1 : -1);
    }
    const std::string expected = with_printf(decimals, value);
    const std::string actual = with_format_fixed(decimals, value);
    if (actual != expected) {
      ++mismatches;
      ADD_FAILURE() << "F40." << decimals << " of " << value << ": got \"" << actual
                    << "\", expected \"" << expected << "\"";
    }
  }
}

TEST(FixedRounding, TiesAndBoundaries) {
  struct Case {
    int decimals;
    double value;
  } const cases[] = {{2, 0.125},
                     {2, 0.375},
                     {2, -0.125},
                     {0, 0.5},
                     {0, 1.5},
                     {0, 2.5},
                     {0, -2.5},
                     {1, 0.25},
                     {1, 0.05},
                     {2, 1.005},
                     {2, 2.675},
                     {3, 1.0005},
                     {2, -0.001},
                     {2, -0.0},
                     {1, 99999999999999.95},
                     {2, 9999999999999.995},
                     {4, 123456789.00005},
                     {15, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.decimals) + " " + std::to_string(c.value));
    EXPECT_EQ(with_format_fixed(c.decimals, c.value), with_printf(c.decimals, c.value));
  }
}
