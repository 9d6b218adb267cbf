#include "exactmath/pow_comparison.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "exactmath/pow_avx2.h"
#include "exactmath/pow_copy.h"

namespace exactmath {
namespace {

using pow_detail::bits_of;
using pow_detail::double_of;

// A well-mixed 64-bit value for each n (the splitmix64 finaliser).
std::uint64_t mix(std::uint64_t n) {
  std::uint64_t z = n + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A double with bits drawn alike from [lo, hi].
double between(std::uint64_t lo, std::uint64_t hi, std::uint64_t n) {
  return double_of(lo + mix(n) % (hi - lo + 1));
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// `count` doubles on each side of x, and x.
void add_around(std::vector<double>& xs, double x, int count) {
  xs.push_back(x);
  double up = x, down = x;
  for (int k = 0; k < count; ++k) {
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    down = std::nextafter(down, -std::numeric_limits<double>::infinity());
    xs.push_back(up);
    xs.push_back(down);
  }
}

}  // namespace

const char* argument_set_name(ArgumentSet set) {
  switch (set) {
    case ArgumentSet::positive_bits: return "positive finite bit patterns";
    case ArgumentSet::depths: return "depths 1e-6 .. 100";
    case ArgumentSet::minimum_depths: return "depths 1e-3 .. 1e-2";
  }
  return "?";
}

void draw_arguments(ArgumentSet set, std::uint64_t first, std::size_t n, double* x) {
  std::uint64_t lo = 1, hi = bits_of(DBL_MAX);
  if (set == ArgumentSet::depths) {
    lo = bits_of(1e-6);
    hi = bits_of(100.0);
  } else if (set == ArgumentSet::minimum_depths) {
    lo = bits_of(1e-3);
    hi = bits_of(1e-2);
  }
  // Each set draws from its own sequence.
  const std::uint64_t stream = static_cast<std::uint64_t>(set) << 56;
  for (std::size_t k = 0; k < n; ++k) x[k] = between(lo, hi, stream + first + k);
}

std::vector<double> edge_arguments(double y) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> xs = {0.0,
                            -0.0,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::signaling_NaN(),
                            std::numeric_limits<double>::denorm_min(),
                            DBL_MIN,
                            DBL_MAX,
                            -DBL_MIN,
                            -DBL_MAX,
                            -1.0,
                            -2.0,
                            -0.5,
                            -1e-3,
                            -100.0};
  add_around(xs, DBL_MIN, 1000);
  add_around(xs, DBL_MAX, 1000);
  add_around(xs, std::numeric_limits<double>::denorm_min(), 1000);
  // Every power of two, normal and subnormal, with its neighbours and its negative.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    add_around(xs, p, 3);
    xs.push_back(-p);
  }
  // Subnormals with every number of leading zero bits.
  for (int b = 0; b < 52; ++b) {
    xs.push_back(double_of((1ULL << b) | 1ULL));
    xs.push_back(double_of((2ULL << b) - 1));
  }
  // Next to 1, where y log x falls below 2^-54 and the library returns 1 + y log x.
  add_around(xs, 1.0, 200000);
  // The ends of the main path (|y log x| = 512) and the results that overflow or underflow.
  for (const double e : {512.0, -512.0, 709.78, -708.4, -745.13}) {
    const double x = std::exp(e / y);
    if (std::isfinite(x) && x > 0.0) add_around(xs, x, 100000);
  }
  // The ends of the 128 intervals of the logarithm's table, at several scales.
  for (int i = 0; i < 128; ++i) {
    const std::uint64_t start = pow_detail::kLogOffset + (static_cast<std::uint64_t>(i) << 45);
    for (const int shift : {-1000, -30, -20, -10, -1, 0, 1, 10, 100, 1000}) {
      add_around(xs, double_of(start + (static_cast<std::uint64_t>(shift) << 52)), 8);
    }
  }
  // Around the minimum depths of the cases.
  add_around(xs, 1e-3, 1000000);
  add_around(xs, 1e-2, 1000000);
  return xs;
}

void PowComparison::add(const PowComparison& other) {
  if (differ() == 0 && other.differ() != 0) first_difference = other.first_difference;
  compared += other.compared;
  by_copy += other.by_copy;
  vector_differ += other.vector_differ;
  scalar_differ += other.scalar_differ;
  route_differ += other.route_differ;
}

PowComparison compare_with_library(const double* x, std::size_t n, const PowRoute& route) {
  const double y = route.exponent();
  PowComparison c;
  const auto note = [&c](std::uint64_t& count, double arg) {
    if (c.differ() == 0) c.first_difference = arg;
    ++count;
  };
  std::vector<double> from_route(n, 0.0);
  const std::vector<double> wanted(n, 1.0);
  route.pow_where(x, wanted.data(), from_route.data(), static_cast<int>(n));
  for (std::size_t k = 0; k < n; k += 4) {
    double x4[4] = {1.5, 1.5, 1.5, 1.5}, out4[4];
    const std::size_t lanes = std::min<std::size_t>(4, n - k);
    for (std::size_t m = 0; m < lanes; ++m) x4[m] = x[k + m];
    const int covered = pow_detail::pow_copy_avx2(x4, y, out4);
    for (std::size_t m = 0; m < lanes; ++m) {
      const double want = std::pow(x4[m], y);
      ++c.compared;
      double scalar = 0.0;
      const bool scalar_covers = pow_copy(x4[m], y, scalar);
      if ((covered >> m & 1) != 0) {
        ++c.by_copy;
        if (!same_bits(out4[m], want)) note(c.vector_differ, x4[m]);
      }
      // The scalar copy must cover exactly the lanes the vector copy covers.
      if (scalar_covers != ((covered >> m & 1) != 0) || (scalar_covers && !same_bits(scalar, want))) {
        note(c.scalar_differ, x4[m]);
      }
      if (!same_bits(from_route[k + m], want)) note(c.route_differ, x4[m]);
    }
  }
  return c;
}

}  // namespace exactmath
