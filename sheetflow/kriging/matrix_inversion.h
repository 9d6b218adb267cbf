// In-place inversion of square matrices stored by columns, a(i, j) with i, j = 1 .. n:
// plain Gauss-Jordan for the kriging system, whose reordering puts a pivot of 1 first, and
// Gauss-Jordan with full pivoting for the 2 x 2 Newton step of the variogram fit.
#pragma once

#include "recordio/grid.h"

namespace sheetflow {

using SquareMatrix = recordio::Grid2<double>;  // (1 .. n, 1 .. n), first index fastest

// Inverts `a` without pivoting. A zero pivot is not detected: the result then holds
// non-finite values.
void invert_without_pivoting(SquareMatrix& a, int n);

// Inverts `a` by Gauss-Jordan elimination with full pivoting and returns the determinant
// (the product of the pivots, with the sign of the interchanges). A zero pivot ends the
// elimination at once, leaving `a` partly processed, and returns 0.
double invert_full_pivoting(SquareMatrix& a, int n);

}  // namespace sheetflow
