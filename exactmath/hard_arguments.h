// Arguments on which builds of the C library's pow that compute differently from the one
// the copy follows give other bits, for the solver's exponents 4/3 and 2/3 (the
// single-precision values). A route compares the copy with the library on them before it
// uses the copy.
#pragma once

#include <span>

namespace exactmath {

std::span<const double> hard_arguments();

}  // namespace exactmath
