// Powers x^y of many arguments with one exponent, bit for bit the C library's pow. Where the
// library runs its build for processors with AVX2 and fused multiply-adds, and it is the
// library whose computation pow_copy.h copies (checked once, when the route is made, on
// arguments where other builds of the library round differently), the powers come from the
// four-lane copy; elsewhere, and for every argument the copy does not cover, from the
// library's own pow.
#pragma once

namespace exactmath {

class PowRoute {
 public:
  explicit PowRoute(double y);

  double exponent() const { return y_; }

  // Whether the powers come from the vector copy (false: every one from the library).
  bool uses_vector_copy() const { return vector_; }

  // out[k] = pow(x[k], y) for each k in [0, n) with wanted[k] != 0; the other out[k] are left
  // alone.
  void pow_where(const double* x, const double* wanted, double* out, int n) const;

 private:
  double y_;
  bool vector_;
};

// Why a route with exponent y would not use the vector copy: nullptr when it would, else a
// short reason (the processor, the library's release, the exponent, or a difference on the
// hard arguments).
const char* vector_copy_refusal(double y);

// The part of that decision that depends only on the machine: nullptr when the processor has
// AVX2 and FMA and the C library is the release the copy follows.
const char* machine_refusal();

}  // namespace exactmath
