// Comparison of the power copies with the C library's pow on sets of arguments, shared by
// the proof program (billions of arguments on many threads) and the tests (millions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exactmath/pow_route.h"

namespace exactmath {

// Arguments drawn by number: argument n of a set is the same on every run and thread.
enum class ArgumentSet : std::uint8_t {
  positive_bits,   // every bit pattern of a positive finite double alike, subnormals included
  depths,          // every double in [1e-6, 100] alike: the depths in metres the solver sees
  minimum_depths,  // every double in [1e-3, 1e-2] alike: around the minimum depths of cases
};

const char* argument_set_name(ArgumentSet set);

// x[0 .. n) = arguments first .. first + n - 1 of `set`.
void draw_arguments(ArgumentSet set, std::uint64_t first, std::size_t n, double* x);

// The edge values for exponent y: zeros, subnormals, DBL_MIN, DBL_MAX, infinities, NaNs,
// negative values, every power of two and its neighbours, the doubles next to 1, the doubles
// around the ends of the copy's range (where |y log x| reaches 512, and where the result
// overflows or underflows), the ends of the logarithm's table intervals, and the doubles
// around 1e-3 and 1e-2.
std::vector<double> edge_arguments(double y);

struct PowComparison {
  std::uint64_t compared = 0;  // arguments
  std::uint64_t by_copy = 0;   // of which the vector copy covers (the rest go to the library)
  std::uint64_t vector_differ = 0;  // covered lanes where the vector copy's bits differ
  std::uint64_t scalar_differ = 0;  // covered arguments where pow_copy's bits differ
  std::uint64_t route_differ = 0;   // arguments where the route's result differs
  double first_difference = 0.0;    // the first argument that differs, if any

  std::uint64_t differ() const { return vector_differ + scalar_differ + route_differ; }
  void add(const PowComparison& other);
};

// Compares, on x[0 .. n), the vector copy, the scalar copy and `route` with std::pow(x, y),
// bit for bit. Needs a processor with AVX2 and FMA.
PowComparison compare_with_library(const double* x, std::size_t n, const PowRoute& route);

}  // namespace exactmath
