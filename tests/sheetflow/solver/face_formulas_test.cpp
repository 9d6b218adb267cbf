// The fast-flow test compares (dt |v|)^2 with the cell area instead of dividing one by the
// other: the comparison must give the same answer as the rounded quotient against 1 for every
// pair of doubles, signs of zero, subnormals, infinities and NaN included.
#include "sheetflow/solver/face_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace sheetflow::solver_detail {
namespace {

double from_bits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The number of pairs on which the comparison and the quotient disagree (the first is traced).
int disagreements(const std::vector<std::pair<double, double>>& pairs) {
  int differ = 0;
  for (const auto& [a, b] : pairs) {
    const bool by_quotient = a / b > 1.0;
    if (quotient_above_one(a, b) != by_quotient) {
      if (differ == 0)
        ADD_FAILURE() << "a = " << a << ", b = " << b << ": quotient says " << by_quotient;
      ++differ;
    }
  }
  return differ;
}

TEST(QuotientAboveOne, AgreesWithTheRoundedQuotientOnEdgeValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {0.0,    5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
                                1e-300, 1e-17,  0.36000001430511475,     1.0,
                                36.0,   1e10,   1.7976931348623157e308,  kInf};
  const std::size_t positive = values.size();
  for (std::size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
  values.push_back(kNaN);
  std::vector<std::pair<double, double>> pairs;
  for (const double b : values) {
    for (const double a : values) pairs.emplace_back(a, b);
    // The neighbours of b, where a > b and a / b > 1 are closest to parting.
    double up = b, down = b;
    for (int step = 0; step < 3; ++step) {
      up = std::nextafter(up, kInf);
      down = std::nextafter(down, -kInf);
      pairs.emplace_back(up, b);
      pairs.emplace_back(down, b);
    }
    pairs.emplace_back(2.0 * b, b);
    pairs.emplace_back(0.5 * b, b);
  }
  EXPECT_EQ(disagreements(pairs), 0);
}

TEST(QuotientAboveOne, AgreesWithTheRoundedQuotientOnDrawnPairs) {
  std::uint64_t state = 20270102;
  std::vector<std::pair<double, double>> pairs;
  for (int i = 0; i < 1000000; ++i) {
    // Any two bit patterns, and b with an a a few units of the last place away from it, whose
    // quotient lies next to 1.
    pairs.emplace_back(from_bits(splitmix(state)), from_bits(splitmix(state)));
    const std::uint64_t b_bits = splitmix(state);
    const auto offset = static_cast<std::int64_t>(splitmix(state) % 9) - 4;
    pairs.emplace_back(from_bits(b_bits + static_cast<std::uint64_t>(offset)), from_bits(b_bits));
  }
  EXPECT_EQ(disagreements(pairs), 0);
}

}  // namespace
}  // namespace sheetflow::solver_detail
