// The C library's power function x^y, one argument at a time, as its build for processors
// with fused multiply-add computes it: the same operations in the same order, the same
// multiply-adds fused. It covers x a positive normal double and |y| in [2^-65, 2^63) where
// |y log x| lies in [2^-54, 512): there the library takes its main path and no special
// case. Elsewhere (zero, subnormal, negative, infinite or NaN x; results that may overflow
// or underflow; results within an ulp of 1) pow_copy says so and the library must be called.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "exactmath/pow_tables.h"

namespace exactmath {

namespace pow_detail {

inline std::uint64_t bits_of(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

inline double double_of(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// Whether y lies where the library treats x^y by its main path for every normal x.
inline bool exponent_covered(double y) {
  const std::uint64_t top = (bits_of(y) >> 52) & 0x7ff;
  return top - 0x3be < 0x43e - 0x3be;
}

// Whether x is a positive normal double (false for NaN).
inline bool argument_covered(double x) { return x >= DBL_MIN && x <= DBL_MAX; }

// Whether exp(ehi) stays on the main path: 2^-54 <= |ehi| < 512.
inline bool exp_argument_covered(double ehi) {
  const double a = std::fabs(ehi);
  return a >= 0x1p-54 && a < 512.0;
}

}  // namespace pow_detail

// Sets `result` to x^y with the library's bits and returns true where the copy covers
// (x, y); returns false, leaving `result` alone, elsewhere.
inline bool pow_copy(double x, double y, double& result) {
  using namespace pow_detail;
  if (!argument_covered(x) || !exponent_covered(y)) return false;
  const double* A = kLogPoly;

  // log x = k ln2 + log c + log1p(z/c - 1), with x = 2^k z and z in the interval of entry i.
  const std::uint64_t ix = bits_of(x);
  const std::uint64_t tmp = ix - kLogOffset;
  const int i = static_cast<int>((tmp >> 45) % kLogTableSize);
  const double kd = static_cast<double>(static_cast<std::int64_t>(tmp) >> 52);
  const double z = double_of(ix - (tmp & 0xfffULL << 52));
  const LogEntry& e = kLogTable[i];
  // r = z/c - 1 is exact: z invc - 1 fused.
  const double r = std::fma(z, e.invc, -1.0);
  // k ln2 + log c + r in a sum and its rounding error.
  const double t1 = std::fma(kd, kLn2Hi, e.logc);
  const double t2 = t1 + r;
  const double lo1 = std::fma(kd, kLn2Lo, e.logctail);
  const double lo2 = t1 - t2 + r;
  // ... + A0 r^2, with the error of the product and of the sum.
  const double ar = A[0] * r;
  const double ar2 = r * ar;
  const double ar3 = r * ar2;
  const double hi = t2 + ar2;
  const double lo3 = std::fma(ar, r, -ar2);
  const double lo4 = t2 - hi + ar2;
  // The rest of log1p(r), added to the small terms in the same multiply-add.
  const double q = std::fma(ar2, std::fma(ar2, std::fma(r, A[6], A[5]), std::fma(r, A[4], A[3])),
                            std::fma(r, A[2], A[1]));
  const double lo = std::fma(ar3, q, lo1 + lo2 + lo3 + lo4);
  const double log_hi = hi + lo;
  const double log_lo = hi - log_hi + lo;

  // y log x = ehi + elo, elo holding the error of the product.
  const double ehi = y * log_hi;
  const double elo = std::fma(y, log_lo, std::fma(y, log_hi, -ehi));
  if (!exp_argument_covered(ehi)) return false;

  // exp(ehi + elo) = 2^(k/128) exp(r), k the nearest integer to ehi 128/ln2.
  const double kz = std::fma(ehi, kInvLn2N, kRoundShift);
  const std::uint64_t ki = bits_of(kz);
  const double kn = kz - kRoundShift;
  const double rr = std::fma(kn, kNegLn2LoN, std::fma(kn, kNegLn2HiN, ehi)) + elo;
  const std::uint64_t idx = 2 * (ki % kExpTableSize);
  const double tail = double_of(kExpTable[idx]);
  const double scale = double_of(kExpTable[idx + 1] + (ki << 45));
  // scale (1 + tail + exp(rr) - 1), the polynomial in the order the library evaluates it.
  const double r2 = rr * rr;
  const double* C = kExpPoly;
  const double t = std::fma(r2 * r2, std::fma(rr, C[3], C[2]),
                            std::fma(r2, std::fma(rr, C[1], C[0]), tail + rr));
  result = std::fma(scale, t, scale);
  return true;
}

}  // namespace exactmath
