#include "exactmath/pow_avx2.h"

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "exactmath/pow_tables.h"

namespace exactmath::pow_detail {
namespace {

#define EXACTMATH_AVX2 [[gnu::target("avx2,fma"), gnu::always_inline]] inline

// The operations of pow_copy on four lanes, in the same order; `covered` is set where the
// lane's result is the library's.
EXACTMATH_AVX2 __m256d pow4(__m256d x, __m256d y, __m256d& covered) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  covered = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(DBL_MIN), _CMP_GE_OQ),
                          _mm256_cmp_pd(x, _mm256_set1_pd(DBL_MAX), _CMP_LE_OQ));

  // x = 2^k z; entry i of the logarithm's table.
  const __m256i ix = _mm256_castpd_si256(x);
  const __m256i tmp = _mm256_sub_epi64(ix, _mm256_set1_epi64x(kLogOffset));
  const __m256i i = _mm256_and_si256(_mm256_srli_epi64(tmp, 45), _mm256_set1_epi64x(127));
  // k = tmp >> 52 with the sign: the top 12 bits with the sign bit flipped are k + 2048, put
  // into the low bits of 2^52 and taken off as a double, which is exact.
  const __m256i k_biased =
      _mm256_srli_epi64(_mm256_xor_si256(tmp, _mm256_set1_epi64x(INT64_MIN)), 52);
  const __m256d kd = _mm256_sub_pd(
      _mm256_castsi256_pd(_mm256_or_si256(k_biased, _mm256_set1_epi64x(0x4330000000000000))),
      _mm256_set1_pd(0x1p52 + 2048.0));
  const __m256d z = _mm256_castsi256_pd(_mm256_sub_epi64(
      ix, _mm256_and_si256(tmp, _mm256_set1_epi64x(static_cast<std::int64_t>(0xfffULL << 52)))));
  // The four entries loaded whole and transposed: on some processors (AMD's Zen among them)
  // this is several times faster than three gathers.
  alignas(32) std::int64_t at[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), i);
  const __m256d e0 = _mm256_load_pd(&kLogTable[at[0]].invc);
  const __m256d e1 = _mm256_load_pd(&kLogTable[at[1]].invc);
  const __m256d e2 = _mm256_load_pd(&kLogTable[at[2]].invc);
  const __m256d e3 = _mm256_load_pd(&kLogTable[at[3]].invc);
  const __m256d invc_tail01 = _mm256_unpacklo_pd(e0, e1);  // invc0 invc1 tail0 tail1
  const __m256d invc_tail23 = _mm256_unpacklo_pd(e2, e3);
  const __m256d logc_pad01 = _mm256_unpackhi_pd(e0, e1);  // logc0 logc1 pad0 pad1
  const __m256d logc_pad23 = _mm256_unpackhi_pd(e2, e3);
  const __m256d invc = _mm256_permute2f128_pd(invc_tail01, invc_tail23, 0x20);
  const __m256d logctail = _mm256_permute2f128_pd(invc_tail01, invc_tail23, 0x31);
  const __m256d logc = _mm256_permute2f128_pd(logc_pad01, logc_pad23, 0x20);

  const __m256d r = _mm256_fmadd_pd(z, invc, _mm256_set1_pd(-1.0));
  const __m256d t1 = _mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Hi), logc);
  const __m256d t2 = _mm256_add_pd(t1, r);
  const __m256d lo1 = _mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Lo), logctail);
  const __m256d lo2 = _mm256_add_pd(_mm256_sub_pd(t1, t2), r);
  const __m256d ar = _mm256_mul_pd(_mm256_set1_pd(kLogPoly[0]), r);
  const __m256d ar2 = _mm256_mul_pd(r, ar);
  const __m256d ar3 = _mm256_mul_pd(r, ar2);
  const __m256d hi = _mm256_add_pd(t2, ar2);
  const __m256d lo3 = _mm256_fmsub_pd(ar, r, ar2);
  const __m256d lo4 = _mm256_add_pd(_mm256_sub_pd(t2, hi), ar2);
  const __m256d q56 = _mm256_fmadd_pd(r, _mm256_set1_pd(kLogPoly[6]), _mm256_set1_pd(kLogPoly[5]));
  const __m256d q34 = _mm256_fmadd_pd(r, _mm256_set1_pd(kLogPoly[4]), _mm256_set1_pd(kLogPoly[3]));
  const __m256d q12 = _mm256_fmadd_pd(r, _mm256_set1_pd(kLogPoly[2]), _mm256_set1_pd(kLogPoly[1]));
  const __m256d q = _mm256_fmadd_pd(ar2, _mm256_fmadd_pd(ar2, q56, q34), q12);
  const __m256d lo_sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(lo1, lo2), lo3), lo4);
  const __m256d lo = _mm256_fmadd_pd(ar3, q, lo_sum);
  const __m256d log_hi = _mm256_add_pd(hi, lo);
  const __m256d log_lo = _mm256_add_pd(_mm256_sub_pd(hi, log_hi), lo);

  const __m256d ehi = _mm256_mul_pd(y, log_hi);
  const __m256d elo = _mm256_fmadd_pd(y, log_lo, _mm256_fmsub_pd(y, log_hi, ehi));
  const __m256d abs_ehi = _mm256_andnot_pd(sign, ehi);
  covered = _mm256_and_pd(
      covered, _mm256_and_pd(_mm256_cmp_pd(abs_ehi, _mm256_set1_pd(0x1p-54), _CMP_GE_OQ),
                             _mm256_cmp_pd(abs_ehi, _mm256_set1_pd(512.0), _CMP_LT_OQ)));

  const __m256d shift = _mm256_set1_pd(kRoundShift);
  const __m256d kz = _mm256_fmadd_pd(ehi, _mm256_set1_pd(kInvLn2N), shift);
  const __m256i ki = _mm256_castpd_si256(kz);
  const __m256d kn = _mm256_sub_pd(kz, shift);
  const __m256d rr = _mm256_add_pd(
      _mm256_fmadd_pd(kn, _mm256_set1_pd(kNegLn2LoN),
                      _mm256_fmadd_pd(kn, _mm256_set1_pd(kNegLn2HiN), ehi)),
      elo);
  // The pairs (T, H) of the four lanes, loaded whole and transposed as above.
  alignas(32) std::int64_t pair[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pair),
                     _mm256_slli_epi64(_mm256_and_si256(ki, _mm256_set1_epi64x(127)), 1));
  const auto* exp_table = reinterpret_cast<const double*>(kExpTable);
  const __m256d p02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(exp_table + pair[0])),
                                           _mm_load_pd(exp_table + pair[2]), 1);
  const __m256d p13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(exp_table + pair[1])),
                                           _mm_load_pd(exp_table + pair[3]), 1);
  const __m256d tail = _mm256_unpacklo_pd(p02, p13);
  const __m256i scale_bits = _mm256_add_epi64(_mm256_castpd_si256(_mm256_unpackhi_pd(p02, p13)),
                                              _mm256_slli_epi64(ki, 45));
  const __m256d scale = _mm256_castsi256_pd(scale_bits);
  const __m256d r2 = _mm256_mul_pd(rr, rr);
  const __m256d c23 = _mm256_fmadd_pd(rr, _mm256_set1_pd(kExpPoly[3]), _mm256_set1_pd(kExpPoly[2]));
  const __m256d c01 = _mm256_fmadd_pd(rr, _mm256_set1_pd(kExpPoly[1]), _mm256_set1_pd(kExpPoly[0]));
  const __m256d t =
      _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), c23, _mm256_fmadd_pd(r2, c01, _mm256_add_pd(tail, rr)));
  return _mm256_fmadd_pd(scale, t, scale);
}

// The library's pow for the wanted lanes of a block that the copy does not cover.
[[gnu::target("avx2,fma")]] void call_library(const double* x, double* out, int lanes, double y) {
  while (lanes != 0) {
    const int k = __builtin_ctz(static_cast<unsigned>(lanes));
    out[k] = std::pow(x[k], y);
    lanes &= lanes - 1;
  }
}

// Stores the copy's result in the wanted lanes it covers (a blend and a whole store: a masked
// store is slow on some processors) and returns the wanted lanes it does not cover.
EXACTMATH_AVX2 int store_covered(double* out, __m256d result, __m256d want, __m256d covered) {
  _mm256_storeu_pd(out, _mm256_blendv_pd(_mm256_loadu_pd(out), result, _mm256_and_pd(want, covered)));
  return _mm256_movemask_pd(_mm256_andnot_pd(covered, want));
}

EXACTMATH_AVX2 __m256d wanted_lanes(const double* wanted) {
  return _mm256_cmp_pd(_mm256_loadu_pd(wanted), _mm256_setzero_pd(), _CMP_NEQ_UQ);
}

// Four lanes of pow_where_avx2.
EXACTMATH_AVX2 void pow_where4(const double* x, const double* wanted, double* out, __m256d y) {
  const __m256d want = wanted_lanes(wanted);
  if (_mm256_movemask_pd(want) == 0) return;
  __m256d covered;
  const __m256d result = pow4(_mm256_loadu_pd(x), y, covered);
  const int left = store_covered(out, result, want, covered);
  if (left != 0) call_library(x, out, left, _mm256_cvtsd_f64(y));
}

// Eight lanes as two independent sets of four, which the processor overlaps: one set alone
// is a long chain of dependent operations.
EXACTMATH_AVX2 void pow_where8(const double* x, const double* wanted, double* out, __m256d y) {
  const __m256d want_a = wanted_lanes(wanted), want_b = wanted_lanes(wanted + 4);
  if (_mm256_movemask_pd(_mm256_or_pd(want_a, want_b)) == 0) return;
  __m256d covered_a, covered_b;
  const __m256d result_a = pow4(_mm256_loadu_pd(x), y, covered_a);
  const __m256d result_b = pow4(_mm256_loadu_pd(x + 4), y, covered_b);
  const int left_a = store_covered(out, result_a, want_a, covered_a);
  const int left_b = store_covered(out + 4, result_b, want_b, covered_b);
  if ((left_a | left_b) == 0) return;
  call_library(x, out, left_a, _mm256_cvtsd_f64(y));
  call_library(x + 4, out + 4, left_b, _mm256_cvtsd_f64(y));
}

#undef EXACTMATH_AVX2

}  // namespace

[[gnu::target("avx2,fma")]] void pow_where_avx2(const double* x, const double* wanted,
                                                double* out, int n, double y) {
  const __m256d yv = _mm256_set1_pd(y);
  int k = 0;
  for (; k + 8 <= n; k += 8) pow_where8(x + k, wanted + k, out + k, yv);
  if (k + 4 <= n) {
    pow_where4(x + k, wanted + k, out + k, yv);
    k += 4;
  }
  if (k == n) return;
  // The last lanes through a padded copy: the padding is not wanted.
  double x4[4] = {1.0, 1.0, 1.0, 1.0}, wanted4[4] = {}, out4[4] = {};
  for (int m = 0; k + m < n; ++m) {
    x4[m] = x[k + m];
    wanted4[m] = wanted[k + m];
    out4[m] = out[k + m];
  }
  pow_where4(x4, wanted4, out4, yv);
  for (int m = 0; k + m < n; ++m) out[k + m] = out4[m];
}

[[gnu::target("avx2,fma")]] int pow_copy_avx2(const double* x, double y, double* out) {
  __m256d covered;
  _mm256_storeu_pd(out, pow4(_mm256_loadu_pd(x), _mm256_set1_pd(y), covered));
  return _mm256_movemask_pd(covered);
}

}  // namespace exactmath::pow_detail
