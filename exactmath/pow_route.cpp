#include "exactmath/pow_route.h"

#include <gnu/libc-version.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exactmath/hard_arguments.h"
#include "exactmath/pow_avx2.h"
#include "exactmath/pow_copy.h"

namespace exactmath {
namespace {

// The library release whose power function the copy follows; its multiarch pow picks the
// build with fused multiply-adds when the processor has FMA and AVX2.
constexpr const char* kLibraryVersion = "2.36";

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether the vector copy gives the library's bits on every hard argument with exponent y
// that it covers, four lanes at a time.
bool hard_arguments_agree(double y) {
  const auto& xs = hard_arguments();
  for (std::size_t k = 0; k < xs.size(); k += 4) {
    double x4[4] = {1.5, 1.5, 1.5, 1.5}, out4[4];
    const std::size_t lanes = std::min<std::size_t>(4, xs.size() - k);
    for (std::size_t m = 0; m < lanes; ++m) x4[m] = xs[k + m];
    const int covered = pow_detail::pow_copy_avx2(x4, y, out4);
    for (std::size_t m = 0; m < lanes; ++m) {
      if ((covered >> m & 1) != 0 && !same_bits(out4[m], std::pow(x4[m], y))) return false;
    }
  }
  return true;
}

}  // namespace

const char* machine_refusal() {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    return "the processor lacks AVX2 or FMA";
  }
  if (std::strcmp(gnu_get_libc_version(), kLibraryVersion) != 0) {
    return "the C library is another release";
  }
  return nullptr;
}

const char* vector_copy_refusal(double y) {
  if (const char* why = machine_refusal()) return why;
  if (!pow_detail::exponent_covered(y)) return "the exponent is outside the copy";
  if (!hard_arguments_agree(y)) return "the C library's pow differs on the hard arguments";
  return nullptr;
}

PowRoute::PowRoute(double y) : y_(y), vector_(vector_copy_refusal(y) == nullptr) {}

void PowRoute::pow_where(const double* x, const double* wanted, double* out, int n) const {
  if (vector_) {
    pow_detail::pow_where_avx2(x, wanted, out, n, y_);
    return;
  }
  for (int k = 0; k < n; ++k) {
    if (wanted[k] != 0.0) out[k] = std::pow(x[k], y_);
  }
}

}  // namespace exactmath
