#include "sheetflow/kriging/matrix_inversion.h"

#include <cmath>
#include <vector>

namespace sheetflow {

void invert_without_pivoting(SquareMatrix& a, int n) {
  for (int k = 1; k <= n; ++k) {
    // Scale the pivot row; the pivot itself becomes 1/p.
    const double p = a(k, k);
    a(k, k) = 1.0;
    for (int j = 1; j <= n; ++j) a(k, j) = a(k, j) / p;
    // Clear column k from every other row; its entry becomes -f/p.
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double f = a(i, k);
      a(i, k) = 0.0;
      for (int j = 1; j <= n; ++j) a(i, j) = a(i, j) - f * a(k, j);
    }
  }
}

namespace {

// Swaps rows k and j, negating the row that leaves position k.
void swap_rows_negating_k(SquareMatrix& a, int n, int k, int j) {
  for (int i = 1; i <= n; ++i) {
    const double hold = -a(k, i);
    a(k, i) = a(j, i);
    a(j, i) = hold;
  }
}

// Swaps columns k and i, negating the column that leaves position k.
void swap_columns_negating_k(SquareMatrix& a, int n, int k, int i) {
  for (int j = 1; j <= n; ++j) {
    const double hold = -a(j, k);
    a(j, k) = a(j, i);
    a(j, i) = hold;
  }
}

// Undoes the interchanges of the elimination, last stage first.
void undo_interchanges(SquareMatrix& a, int n, const std::vector<int>& pivot_row,
                       const std::vector<int>& pivot_column) {
  for (int k = n - 1; k >= 1; --k) {
    const int i = pivot_row[k];
    if (i > k) {
      for (int j = 1; j <= n; ++j) {
        const double hold = a(j, k);
        a(j, k) = -a(j, i);
        a(j, i) = hold;
      }
    }
    const int j = pivot_column[k];
    if (j > k) {
      for (int c = 1; c <= n; ++c) {
        const double hold = a(k, c);
        a(k, c) = -a(j, c);
        a(j, c) = hold;
      }
    }
  }
}

}  // namespace

double invert_full_pivoting(SquareMatrix& a, int n) {
  std::vector<int> pivot_row(n + 1), pivot_column(n + 1);
  double determinant = 1.0;
  for (int k = 1; k <= n; ++k) {
    // Largest magnitude of the remaining submatrix, column by column; ties keep the first.
    pivot_row[k] = k;
    pivot_column[k] = k;
    double biga = a(k, k);
    for (int j = k; j <= n; ++j) {
      for (int i = k; i <= n; ++i) {
        if (std::fabs(biga) < std::fabs(a(i, j))) {
          biga = a(i, j);
          pivot_row[k] = i;
          pivot_column[k] = j;
        }
      }
    }
    if (pivot_row[k] > k) swap_rows_negating_k(a, n, k, pivot_row[k]);
    if (pivot_column[k] > k) swap_columns_negating_k(a, n, k, pivot_column[k]);
    if (biga == 0.0) return 0.0;

    // Pivot column divided by minus the pivot.
    for (int i = 1; i <= n; ++i) {
      if (i != k) a(i, k) = a(i, k) / (-biga);
    }
    // Reduce the rest: a(i, j) = a(i, k) * a(k, j) + a(i, j).
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double hold = a(i, k);
      for (int j = 1; j <= n; ++j) {
        if (j != k) a(i, j) = hold * a(k, j) + a(i, j);
      }
    }
    // Pivot row divided by the pivot, pivot replaced by its reciprocal.
    for (int j = 1; j <= n; ++j) {
      if (j != k) a(k, j) = a(k, j) / biga;
    }
    determinant = determinant * biga;
    a(k, k) = 1.0 / biga;
  }
  undo_interchanges(a, n, pivot_row, pivot_column);
  return determinant;
}

}  // namespace sheetflow
