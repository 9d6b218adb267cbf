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
  const double* log_table = &kLogTable[0].invc;
  const __m256i entry = _mm256_slli_epi64(i, 2);  // four doubles per entry
  const __m256d invc = _mm256_i64gather_pd(log_table, entry, 8);
  const __m256d logc = _mm256_i64gather_pd(log_table + 1, entry, 8);
  const __m256d logctail = _mm256_i64gather_pd(log_table + 2, entry, 8);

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
  const __m256i idx = _mm256_slli_epi64(_mm256_and_si256(ki, _mm256_set1_epi64x(127)), 1);
  const auto* exp_table = reinterpret_cast<const long long*>(kExpTable);
  const __m256d tail = _mm256_castsi256_pd(_mm256_i64gather_epi64(exp_table, idx, 8));
  const __m256i scale_bits = _mm256_add_epi64(_mm256_i64gather_epi64(exp_table + 1, idx, 8),
                                              _mm256_slli_epi64(ki, 45));
  const __m256d scale = _mm256_castsi256_pd(scale_bits);
  const __m256d r2 = _mm256_mul_pd(rr, rr);
  const __m256d c23 = _mm256_fmadd_pd(rr, _mm256_set1_pd(kExpPoly[3]), _mm256_set1_pd(kExpPoly[2]));
  const __m256d c01 = _mm256_fmadd_pd(rr, _mm256_set1_pd(kExpPoly[1]), _mm256_set1_pd(kExpPoly[0]));
  const __m256d t =
      _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), c23, _mm256_fmadd_pd(r2, c01, _mm256_add_pd(tail, rr)));
  return _mm256_fmadd_pd(scale, t, scale);
}

// Four lanes of pow_where_avx2.
EXACTMATH_AVX2 void pow_where4(const double* x, const double* wanted, double* out, __m256d y) {
  const __m256d want = _mm256_cmp_pd(_mm256_loadu_pd(wanted), _mm256_setzero_pd(), _CMP_NEQ_UQ);
  if (_mm256_movemask_pd(want) == 0) return;
  __m256d covered;
  const __m256d result = pow4(_mm256_loadu_pd(x), y, covered);
  _mm256_maskstore_pd(out, _mm256_castpd_si256(_mm256_and_pd(want, covered)), result);
  int left = _mm256_movemask_pd(_mm256_andnot_pd(covered, want));
  const double y0 = _mm256_cvtsd_f64(y);
  while (left != 0) {
    const int k = __builtin_ctz(static_cast<unsigned>(left));
    out[k] = std::pow(x[k], y0);
    left &= left - 1;
  }
}

#undef EXACTMATH_AVX2

}  // namespace

[[gnu::target("avx2,fma")]] void pow_where_avx2(const double* x, const double* wanted,
                                                double* out, int n, double y) {
  const __m256d yv = _mm256_set1_pd(y);
  int k = 0;
  for (; k + 4 <= n; k += 4) pow_where4(x + k, wanted + k, out + k, yv);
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
