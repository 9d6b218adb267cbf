// The C library's power function, called without the wrapper around it that sets errno on
// overflow and domain errors. The sweeps raise depths to 4/3 four times per cell and step,
// and the wrapper, with the extra jump it takes to reach the function, costs about a fifth
// of each call; the solver reads no errno. glibc exports the function itself as
// __pow_finite (version GLIBC_2.15, kept for programs built before 2.31). It is the same
// function as pow, so the bits are the same. Where the build does not find it
// (FLOOD_HAVE_POW_FINITE is 0), std::pow is called.
#pragma once

#include <cmath>

#if FLOOD_HAVE_POW_FINITE
extern "C" double flood_pow_without_errno(double x, double y);
__asm__(".symver flood_pow_without_errno,__pow_finite@GLIBC_2.15");
#endif

namespace sheetflow::solver_detail {

inline double library_pow(double x, double y) {
#if FLOOD_HAVE_POW_FINITE
  return flood_pow_without_errno(x, y);
#else
  return std::pow(x, y);
#endif
}

}  // namespace sheetflow::solver_detail
