// pow_proof: compares the vector power copy with the C library's pow, bit for bit, on
// billions of arguments for each of the solver's exponents, and prints how many it compared
// and how many differ. Exit status 0 when none differs, 1 when some do, 2 when the copy cannot
// run here.
//
//   pow_proof [arguments per set, in millions (default 400)]
//
// For each exponent: the positive finite bit patterns and the depths 1e-6 .. 100 with the
// given count each, the depths 1e-3 .. 1e-2 with half of it, and every edge value. The work is
// shared among the OpenMP threads; the counts do not depend on how many there are.
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exactmath/pow_comparison.h"
#include "exactmath/pow_route.h"

namespace {

using exactmath::ArgumentSet;
using exactmath::PowComparison;

constexpr std::size_t kChunk = 1 << 16;

PowComparison compare_set(ArgumentSet set, std::uint64_t count,
                          const exactmath::PowRoute& route) {
  const std::int64_t chunks = static_cast<std::int64_t>((count + kChunk - 1) / kChunk);
  PowComparison total;
#pragma omp parallel
  {
    std::vector<double> x(kChunk);
    PowComparison mine;
#pragma omp for schedule(dynamic, 16)
    for (std::int64_t c = 0; c < chunks; ++c) {
      const std::uint64_t first = static_cast<std::uint64_t>(c) * kChunk;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count - first));
      exactmath::draw_arguments(set, first, n, x.data());
      mine.add(exactmath::compare_with_library(x.data(), n, route));
    }
#pragma omp critical
    total.add(mine);
  }
  return total;
}

void print(const char* what, const PowComparison& c) {
  std::printf("  %-30s compared %12llu  by the copy %12llu  differ %llu", what,
              static_cast<unsigned long long>(c.compared),
              static_cast<unsigned long long>(c.by_copy),
              static_cast<unsigned long long>(c.differ()));
  if (c.differ() != 0) std::printf("  (first at %a)", c.first_difference);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const double millions = argc > 1 ? std::atof(argv[1]) : 400.0;
  if (!(millions > 0.0)) {
    std::fprintf(stderr, "pow_proof: expected a positive count in millions, got \"%s\"\n", argv[1]);
    return 2;
  }
  const auto per_set = static_cast<std::uint64_t>(millions * 1e6);
  std::printf("pow_proof: %d threads, %llu arguments per set\n", omp_get_max_threads(),
              static_cast<unsigned long long>(per_set));
  std::uint64_t differ = 0;
  for (const double y : {1.3333333730697632, 0.6666666865348816}) {
    const char* refusal = exactmath::vector_copy_refusal(y);
    if (refusal != nullptr) {
      std::fprintf(stderr, "pow_proof: the vector copy does not run here: %s\n", refusal);
      return 2;
    }
    const exactmath::PowRoute route(y);
    std::printf("x^%.17g\n", y);
    PowComparison all;
    for (const auto& [set, count] : {std::pair{ArgumentSet::positive_bits, per_set},
                                    std::pair{ArgumentSet::depths, per_set},
                                    std::pair{ArgumentSet::minimum_depths, per_set / 2}}) {
      const PowComparison c = compare_set(set, count, route);
      print(exactmath::argument_set_name(set), c);
      all.add(c);
    }
    const std::vector<double> edges = exactmath::edge_arguments(y);
    const PowComparison e = exactmath::compare_with_library(edges.data(), edges.size(), route);
    print("edge values", e);
    all.add(e);
    print("all", all);
    differ += all.differ();
  }
  std::printf("%s\n", differ == 0 ? "no argument differs" : "SOME ARGUMENTS DIFFER");
  return differ == 0 ? 0 : 1;
}
