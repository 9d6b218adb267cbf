// The power function of pow_copy.h, four lanes at a time with AVX2 and fused multiply-adds.
// To be called only on a processor that has both.
#pragma once

namespace exactmath::pow_detail {

// out[k] = x[k]^y for each k in [0, n) with wanted[k] != 0, by the vector copy where it covers
// the lane and by the library's pow elsewhere; the other out[k] are left alone. y must be
// covered (exponent_covered).
void pow_where_avx2(const double* x, const double* wanted, double* out, int n, double y);

// The vector copy alone on four lanes: out[k] = x[k]^y where bit k of the returned mask is
// set, that is where the copy covers x[k]; out[k] is unspecified elsewhere.
int pow_copy_avx2(const double* x, double y, double* out);

}  // namespace exactmath::pow_detail
