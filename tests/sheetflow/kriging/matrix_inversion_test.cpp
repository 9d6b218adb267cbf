// Both inversions against hand-computed inverses, and their behaviour on singular input.
#include "sheetflow/kriging/matrix_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sheetflow {
namespace {

// Builds an n x n matrix from its rows.
SquareMatrix from_rows(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  SquareMatrix a(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a(i, j) = rows[i - 1][j - 1];
  }
  return a;
}

void expect_matrix_eq(const SquareMatrix& a, const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      SCOPED_TRACE(testing::Message() << "entry (" << i << ", " << j << ")");
      EXPECT_DOUBLE_EQ(a(i, j), rows[i - 1][j - 1]);
    }
  }
}

struct InversionCase {
  const char* name;
  std::vector<std::vector<double>> matrix;
  std::vector<std::vector<double>> inverse;
  double determinant;
};

TEST(InvertFullPivoting, HandCases) {
  const InversionCase cases[] = {
      {"identity", {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}, 1.0},
      // Largest entry 4 at (2, 2): both a row and a column interchange.
      {"pivot in the corner", {{1, 2}, {3, 4}}, {{-2, 1}, {1.5, -0.5}}, -2.0},
      // A zero diagonal: the pivot search must move off it; the interchange flips the sign.
      {"permutation", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}, -1.0},
      {"diagonal", {{2, 0}, {0, 8}}, {{0.5, 0}, {0, 0.125}}, 16.0},
      {"three by three",
       {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
       {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}},
       4.0},
  };
  for (const InversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SquareMatrix a = from_rows(c.matrix);
    const int n = static_cast<int>(c.matrix.size());
    EXPECT_DOUBLE_EQ(invert_full_pivoting(a, n), c.determinant);
    expect_matrix_eq(a, c.inverse);
  }
}

TEST(InvertFullPivoting, TiesKeepTheFirstEntryFoundColumnByColumn) {
  // |a(2,1)| = |a(1,2)| = 3: column 1 is searched first, so row 2 of column 1 is the pivot
  // and the determinant is formed as 3 * (...) with the sign of one row interchange.
  SquareMatrix a = from_rows({{1, 3}, {3, 1}});
  EXPECT_DOUBLE_EQ(invert_full_pivoting(a, 2), -8.0);
  expect_matrix_eq(a, {{-0.125, 0.375}, {0.375, -0.125}});
}

TEST(InvertFullPivoting, SingularMatrixStopsWithDeterminantZero) {
  SquareMatrix zero = from_rows({{0, 0}, {0, 0}});
  EXPECT_EQ(invert_full_pivoting(zero, 2), 0.0);
  expect_matrix_eq(zero, {{0, 0}, {0, 0}});

  // The first stage pivots on 4 and reduces; the second finds a zero pivot and stops,
  // leaving the partly processed matrix with the interchanged rows and columns.
  SquareMatrix rank_one = from_rows({{1, 2}, {2, 4}});
  EXPECT_EQ(invert_full_pivoting(rank_one, 2), 0.0);
  expect_matrix_eq(rank_one, {{0.25, -0.5}, {0.5, 0.0}});
}

TEST(InvertWithoutPivoting, HandCases) {
  const InversionCase cases[] = {
      {"symmetric", {{2, 1}, {1, 3}}, {{0.6, -0.2}, {-0.2, 0.4}}, 0.0},
      // A bordered kriging-like system with its unbiasedness row on top.
      {"bordered",
       {{1, 1, 0}, {2, 1, 1}, {1, 2, 1}},
       {{0.5, 0.5, -0.5}, {0.5, -0.5, 0.5}, {-1.5, 0.5, 0.5}},
       0.0},
  };
  for (const InversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SquareMatrix a = from_rows(c.matrix);
    invert_without_pivoting(a, static_cast<int>(c.matrix.size()));
    expect_matrix_eq(a, c.inverse);
  }
}

TEST(InvertWithoutPivoting, ZeroPivotGivesNonFiniteValues) {
  // Invertible, but its first pivot is zero and nothing is interchanged.
  SquareMatrix a = from_rows({{0, 1}, {1, 0}});
  invert_without_pivoting(a, 2);
  bool any_non_finite = false;
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) any_non_finite = any_non_finite || !std::isfinite(a(i, j));
  }
  EXPECT_TRUE(any_non_finite);
}

}  // namespace
}  // namespace sheetflow
