// Free-form transfers. Input cases and output lines were checked against the reference
// compiler's list-directed READ and PRINT.
#include <vector>

#include "record_helpers.h"

using namespace recordio_test;
using recordio::ReadStatus;

TEST(FreeFormInput, SeparatorsRepeatsNullsAndSlash) {
  open_input(
      "1,,3 4\n"        // an empty value between two commas leaves its destination
      "2*5 6\n"         // r*v
      "1 2 / 9\n"       // a slash ends the read
      ",7,8,9\n"        // a leading comma is an empty value
      "1\n,2,3\n"       // a line end separates; the comma after it is the same separator
      "3*\n"            // r* alone: r empty values
      " 1.5 2\n"        // the rest of the line after the last value is ignored
      " 2*1.5e1,3d0\n"  // repeated reals, D exponent
      "  abc, 'd e' x\n");
  struct Expect {
    int count;
    std::vector<int> ints;
  } const int_reads[] = {
      {4, {1, -1, 3, 4}}, {3, {5, 5, 6}}, {3, {1, 2, -1}},
      {3, {-1, 7, 8}},    {3, {1, 2, 3}}, {3, {-1, -1, -1}},
  };
  for (const Expect& e : int_reads) {
    std::vector<int> values(static_cast<std::size_t>(e.count), -1);
    recordio::read_free(kTestUnit, std::span<int>(values));
    EXPECT_EQ(values, e.ints) << "record " << recordio::record_number(kTestUnit);
  }
  double x = -1, y = -1, z = -1;
  recordio::read_free(kTestUnit, x);
  EXPECT_EQ(x, 1.5);
  recordio::read_free(kTestUnit, x, y, z);
  EXPECT_EQ(x, 15.0);
  EXPECT_EQ(y, 15.0);
  EXPECT_EQ(z, 3.0);
  std::string s(4, '?'), t(4, '?'), u(2, '?');
  recordio::read_free(kTestUnit, s, t, u);
  EXPECT_EQ(s, "abc ");
  EXPECT_EQ(t, "d e ");
  EXPECT_EQ(u, "x ");
  recordio::close(kTestUnit);
}

TEST(FreeFormInput, NumbersAreTakenAsWritten) {
  open_input("150 7 -2.5E1 .5\n");
  double a = 0, b = 0, c = 0, d = 0;
  recordio::read_free(kTestUnit, a, b, c, d);
  EXPECT_EQ(a, 150.0);  // no implied decimal point
  EXPECT_EQ(b, 7.0);
  EXPECT_EQ(c, -25.0);
  EXPECT_EQ(d, 0.5);
  recordio::close(kTestUnit);
}

TEST(FreeFormInput, OneReadContinuesOverLines) {
  open_input("1 2\n\n  3\n4 5\n6\n");
  std::vector<int> values(4, 0);
  int next = 0;
  recordio::read_free(kTestUnit, values);
  recordio::read_free(kTestUnit, next);  // starts on a new line: 5 is skipped
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(next, 6);
  recordio::close(kTestUnit);
}

TEST(FreeFormInput, BadValuesAndEndOfFile) {
  const std::string path = scratch_file("free.dat");
  open_input("1 2.5 3\n", "free.dat");
  int a = -1, b = -1, c = -1;
  EXPECT_EQ(fatal_message([&] { recordio::read_free(kTestUnit, a, b, c); }),
            path + " (unit 77) record 1: expected an integer, got \"2.5\"");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  recordio::close(kTestUnit);

  open_input("1 x 3\n4\n", "free.dat");
  a = b = c = -1;
  EXPECT_EQ(recordio::try_read_free(kTestUnit, a, b, c), ReadStatus::kBadValue);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);  // the bad value and the rest are left as they were
  EXPECT_EQ(c, -1);
  EXPECT_EQ(recordio::try_read_free(kTestUnit, a, b), ReadStatus::kEnd);  // 4, then the end
  EXPECT_EQ(a, 4);
  EXPECT_EQ(recordio::try_read_free(kTestUnit, a), ReadStatus::kEnd);
  EXPECT_EQ(fatal_message([&] { recordio::read_free(kTestUnit, a); }),
            "end of file on unit 77 (" + path + ") reading record 3");
  recordio::close(kTestUnit);

  open_input("2.5e 1\n", "free.dat");
  double x = 0;
  EXPECT_EQ(fatal_message([&] { recordio::read_free(kTestUnit, x); }),
            path + " (unit 77) record 1: expected a real number, got \"2.5e\"");
  recordio::close(kTestUnit);
}

TEST(FreeFormOutput, MatchesReferenceCompilerSpacing) {
  struct Case {
    std::string (*make)();
    const char* line;
  } const cases[] = {
      {[] { return written_free(1); }, "           1"},
      {[] { return written_free(1, 2); }, "           1           2"},
      {[] { return written_free("a=", 1); }, " a=           1"},
      {[] { return written_free("a=", "b"); }, " a=b"},
      {[] { return written_free(1, "a=", 2.5, "x"); },
       "           1 a=   2.5000000000000000      x"},
      {[] { return written_free(1.0); }, "   1.0000000000000000     "},
      {[] { return written_free(40.0f); }, "   40.0000000    "},
      {[] { return written_free(-1.5, 1.0e-5, 1.0e20); },
       "  -1.5000000000000000        1.0000000000000001E-005   1.0000000000000000E+020"},
      {[] { return written_free(0.1, 0.099, 1.0e16, 1.0e15); },
       "  0.10000000000000001        9.9000000000000005E-002   10000000000000000.        "
       "1000000000000000.0     "},
      {[] { return written_free(0.0, 123456789.0, 1.0e100, -1.0e300); },
       "   0.0000000000000000        123456789.00000000        1.0000000000000000E+100  "
       "-1.0000000000000001E+300"},
      {[] { return written_free(-1.5f, 1.0e-5f, 0.0f, 123456789.0f, 0.1f, 1.0e9f); },
       "  -1.50000000       9.99999975E-06   0.00000000       123456792.      0.100000001     "
       "  1.00000000E+09"},
      {[] { return written_free(-2147483647 - 1); }, " -2147483648"},
      {[] { return written_free(std::string("ab   "), "x"); }, " ab   x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.make(), std::string(c.line) + "\r\n");
  }
}

TEST(FreeFormOutput, SpansAndEmptyStatement) {
  const std::vector<int> ints = {1, 2};
  EXPECT_EQ(written_free(ints, "x"), "           1           2 x\r\n");
  EXPECT_EQ(written_free(), " \r\n");
}
