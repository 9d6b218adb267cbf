// Reading fields: the real and integer rows were cross-checked against the reference
// compiler's formatted input (blanks ignored, implied decimal point, E and D exponents).
#include <cmath>
#include <limits>

#include "record_helpers.h"

using namespace recordio_test;
using recordio::Layout;

namespace {

// Reads one value with `layout` from a one-record file holding `record`.
template <class T>
T read_one(const char* layout, const std::string& record, T initial = T()) {
  open_input(record + "\n");
  T value = initial;
  recordio::read(kTestUnit, Layout::from_text(layout), value);
  recordio::close(kTestUnit);
  return value;
}

}  // namespace

TEST(ReadRealFields, Conversions) {
  struct Case {
    const char* layout;
    const char* record;
    double value;
  } const cases[] = {
      {"(F8.2)", "     325", 3.25},  // implied point: the rightmost two digits
      {"(F8.2)", "    3.25", 3.25},  // a written point wins
      {"(F8.2)", "        ", 0.0},   // all blank
      {"(F8.2)", "", 0.0},           // short record: padded with blanks
      {"(F6.2)", "   150", 1.5},
      {"(F6.0)", "  1500", 1500.0},
      {"(F8.1)", "       7", 0.7},
      {"(F8.1)", "  -7    ", -0.7},
      {"(F8.2)", " 1 2 3  ", 1.23},  // embedded blanks ignored
      {"(F8.2)", "1.5E2   ", 150.0},
      {"(F8.2)", "15E1    ", 1.5},  // implied point applies before the exponent
      {"(F8.2)", "15D-1   ", 0.015},
      {"(F8.2)", "  1e-2  ", 0.0001},
      {"(F8.2)", "-.5     ", -0.5},
      {"(F8.2)", "+.5     ", 0.5},
      {"(F8.2)", "   1.e3 ", 1000.0},
      {"(F8.3)", "  123456", 123.456},
      {"(E13.5)", "  2.50000E+02", 250.0},
      {"(E13.5)", "      250000 ", 2.5},
      {"(E13.5)", "  2.5d2      ", 250.0},
      {"(1P, E13.5)", "  2.50000E+02", 250.0},
      {"(F10.2)", "0.1234567890", 0.12345678},  // the field is 10 columns
      {"(F10.0)", "1.23456E30", 1.23456e30},
      {"(F4.2)", "  -1", -0.01},
      {"(F8.2)", ".       ", 0.0},  // a point or a sign alone reads as zero
      {"(F8.2)", "  -     ", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " \"" + c.record + "\"");
    EXPECT_EQ(read_one<double>(c.layout, c.record), c.value);
  }
}

TEST(ReadRealFields, FloatDestinationRoundsOnce) {
  // Converted straight to 32 bits, not through a 64-bit value (which can round twice).
  EXPECT_EQ(read_one<float>("(F30.0)", "1.00000017881393432617187499"), 1.00000012f);
  EXPECT_EQ(read_one<float>("(F8.2)", "    3.25"), 3.25f);
  EXPECT_EQ(read_one<float>("(F8.1)", "       7"), 0.7f);
}

TEST(ReadRealFields, NonFiniteTextsOnlyWhereTheUnitAcceptsThem) {
  // What the writer gives a value that is not finite reads back as that value on a unit that
  // asked for it, in a double and in a float; every other unit refuses the same text.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* record;
    double value;  // NaN stands for "is NaN"
  } const cases[] = {
      {"       NaN", std::nan("")}, {"nan       ", std::nan("")}, {"  Infinity", inf},
      {" -Infinity", -inf},         {"      -Inf", -inf},         {"  +inf    ", inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    for (const bool accept : {true, false}) {
      open_input(std::string(c.record) + c.record + "\n");
      if (accept) recordio::accept_non_finite_reals(kTestUnit);
      double d = 0;
      float f = 0;
      const std::string message =
          fatal_message([&] { recordio::read(kTestUnit, Layout("(2F10.6)"), d, f); });
      recordio::close(kTestUnit);
      if (!accept) {
        EXPECT_NE(message.find("expected a real number for F10.6"), std::string::npos) << message;
        continue;
      }
      EXPECT_EQ(message, "");
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(d) && std::isnan(f)) << d << " " << f;
      } else {
        EXPECT_EQ(d, c.value);
        EXPECT_EQ(f, static_cast<float>(c.value));
      }
    }
  }
  // Words that merely start like the special texts stay errors on an accepting unit.
  for (const char* record : {"      NaNx", "     Infin", "       -Na", "   N a N  "}) {
    SCOPED_TRACE(record);
    open_input(std::string(record) + "\n");
    recordio::accept_non_finite_reals(kTestUnit);
    double d = 0;
    EXPECT_NE(fatal_message([&] { recordio::read(kTestUnit, Layout("(F10.6)"), d); }), "");
    recordio::close(kTestUnit);
  }
}

TEST(ReadIntegerFields, Conversions) {
  struct Case {
    const char* layout;
    const char* record;
    int value;
  } const cases[] = {
      {"(I6)", "    42", 42},
      {"(I6)", "   -42", -42},
      {"(I6)", "  +7  ", 7},
      {"(I6)", "      ", 0},
      {"(I6)", "", 0},
      {"(I6)", " 1 2  ", 12},
      {"(I6)", "42", 42},
      {"(I3)", "12345", 123},
      {"(2X, I3)", "xx123", 123},
      {"(I11)", " 2147483647", 2147483647},
      {"(I11)", "-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " \"" + c.record + "\"");
    EXPECT_EQ(read_one<int>(c.layout, c.record), c.value);
  }
}

TEST(ReadCharacterFields, WidthRules) {
  struct Case {
    const char* layout;
    const char* record;
    std::size_t length;
    const char* value;
  } const cases[] = {
      {"(A2)", "FC123", 2, "FC"},
      {"(A5)", "abcde", 2, "de"},                        // w >= L: the rightmost L characters
      {"(A2)", "ab", 5, "ab   "},                        // w < L: left-justified, blank-filled
      {"(A20)", "run.ctl", 20, "run.ctl             "},  // short record padded
      {"(A)", "abcdef", 3, "abc"},                       // no width: the variable's length
      {"(T4, A3)", "abcdefg", 3, "def"},
      {"(A80)", "", 80, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " \"" + c.record + "\"");
    std::string expected(c.value);
    expected.resize(c.length, ' ');
    EXPECT_EQ(read_one<std::string>(c.layout, c.record, std::string(c.length, '?')), expected);
  }
}

TEST(ReadRecords, LineEndsAndSkippedRecords) {
  open_input("title line\r\nFC  12     7\r\n   3\n4");
  std::string tag(2, ' ');
  int a = 0, b = 0, c = 0, d = 0;
  recordio::read(kTestUnit, Layout("(/, A2, I4, I6)"), tag, a, b);
  EXPECT_EQ(tag, "FC");
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 7);  // the CR is not part of the field
  recordio::read(kTestUnit, Layout("(I4)"), c);
  recordio::read(kTestUnit, Layout("(I4)"), d);  // a last line without a line end
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(recordio::record_number(kTestUnit), 4);
  recordio::close(kTestUnit);
}

TEST(ReadRecords, RestOfRecordIgnoredAndListExhaustedStops) {
  open_input("1 2 3 4\n5\n6\n7\n");
  int a = 0, b = 0;
  recordio::read(kTestUnit, Layout("(2I2)"), a);  // the rest of the record is ignored
  // The list ends at the second I2; the slash before it still moves on a record.
  recordio::read(kTestUnit, Layout("(I2, /, I2)"), b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  recordio::read(kTestUnit, Layout("(I2)"), a);
  EXPECT_EQ(a, 7);
  recordio::close(kTestUnit);
}

TEST(ReadRecords, ReversionReadsContinuationRecords) {
  // 23 values with (A2, (T3, I6, 9I8)): tag and 10 values, 10 values from column 3, 3 more.
  std::string contents = "RV";
  for (int i = 1; i <= 10; ++i)
    contents += std::string(i == 1 ? 4 : 6, ' ') + (i < 10 ? "0" : "") + std::to_string(i);
  contents += "\n  ";
  for (int i = 11; i <= 20; ++i) contents += std::string(i == 11 ? 4 : 6, ' ') + std::to_string(i);
  contents += "\n      21      22      23\n  99\n";
  open_input(contents);
  std::string tag(2, ' ');
  std::vector<int> values(23, 0);
  int after = 0;
  recordio::read(kTestUnit, Layout("(A2, (T3, I6, 9I8))"), tag, values);
  recordio::read(kTestUnit, Layout("(I4)"), after);
  recordio::close(kTestUnit);
  EXPECT_EQ(tag, "RV");
  for (int i = 0; i < 23; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], i + 1) << i;
  EXPECT_EQ(after, 99);
}

TEST(ReadRecords, ValueListFillsNamedDestinations) {
  open_input("  1.50  2.50     3\n");
  double x = 0, y = 0;
  int n = 0;
  recordio::ValueList list;
  list.add(x);
  list.add(y);
  list.add(n);
  recordio::read(kTestUnit, Layout("(2F6.2, I6)"), list);
  recordio::close(kTestUnit);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 2.5);
  EXPECT_EQ(n, 3);
}

TEST(ReadRecords, PositioningOnInput) {
  open_input("ab  12  34\n");
  int a = 0, b = 0, c = 0;
  // T moves both ways, X skips, and literal text on input skips its own width.
  recordio::read(kTestUnit, Layout("(t9, i2, T3, 2x, I2, 'ab', i2)"), a, b, c);
  recordio::close(kTestUnit);
  EXPECT_EQ(a, 34);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(c, 34);
}

TEST(ReadRecords, NothingFollowsRecordsJustWritten) {
  const std::string path = scratch_file("rewritten.dat");
  write_file(path, "1\n2\n3\n");
  recordio::open(kTestUnit, path, recordio::Status::kUnknown);
  int a = 0;
  recordio::read(kTestUnit, Layout("(I1)"), a);
  recordio::write(kTestUnit, Layout("(I1)"), 9);
  EXPECT_EQ(fatal_message([&] { recordio::read(kTestUnit, Layout("(I1)"), a); }),
            "end of file on unit 77 (" + path + ") reading record 3");
  recordio::close(kTestUnit);
  EXPECT_EQ(read_file(path), "1\n9\r\n");
}
