// The power function the sweeps call gives the bits of std::pow, for the depths and exponents
// they raise and for the values outside the usual range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "sheetflow/solver/flow_constants.h"
#include "sheetflow/solver/library_pow.h"

namespace sheetflow::solver_detail {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LibraryPow, GivesTheBitsOfStdPow) {
#if !FLOOD_HAVE_POW_FINITE
  GTEST_SKIP() << "the build calls std::pow itself";
#endif
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double exponents[] = {kFourThirds, kTwoThirds, 1.6666666269302368, 0.5, 2.0};
  for (const double y : exponents) {
    SCOPED_TRACE(y);
    // Depths from a micrometre to a kilometre, a million of them spread evenly in the
    // logarithm, so that every binade and many mantissas are met.
    int differing = 0;
    double x = 1e-6;
    for (int i = 0; i < 1000000; ++i, x *= 1.000021) {
      if (!same_bits(library_pow(x, y), std::pow(x, y))) ++differing;
    }
    EXPECT_GT(x, 1e3);
    EXPECT_EQ(differing, 0);
    for (const double special : {0.0, -0.0, 5e-324, 1.0, kInf, 1e300}) {
      SCOPED_TRACE(special);
      EXPECT_TRUE(same_bits(library_pow(special, y), std::pow(special, y)));
    }
    // A negative base has no real power with these exponents but 2.
    EXPECT_EQ(std::isnan(library_pow(-0.5, y)), std::isnan(std::pow(-0.5, y)));
  }
}

}  // namespace
}  // namespace sheetflow::solver_detail
