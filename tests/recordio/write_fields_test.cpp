// Integer and character fields on output, and how the positioning descriptors shape a record.
#include <vector>

#include "record_helpers.h"

using namespace recordio_test;
using recordio::Layout;

TEST(WriteFields, Integers) {
  struct Case {
    const char* layout;
    int value;
    const char* record;
  } const cases[] = {
      {"(I6)", 0, "     0"},
      {"(I6)", 42, "    42"},
      {"(I6)", -42, "   -42"},
      {"(I6)", 999999, "999999"},
      {"(I6)", 1000000, "******"},  // seven digits in six columns
      {"(I6)", -99999, "-99999"},
      {"(I6)", -100000, "******"},
      {"(I1)", 7, "7"},
      {"(I1)", -1, "*"},
      {"(I11)", -2147483647 - 1, "-2147483648"},
      {"(I12)", 2147483647, "  2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.value));
    EXPECT_EQ(written(Layout::from_text(c.layout), c.value), std::string(c.record) + "\r\n");
  }
}

TEST(WriteFields, Characters) {
  struct Case {
    const char* layout;
    const char* value;
    const char* record;
  } const cases[] = {
      {"(A5)", "ab", "   ab"},        // w > L: right-justified
      {"(A2)", "ab", "ab"},           // w = L
      {"(A2)", "abcdef", "ab"},       // w < L: the leftmost w
      {"(A)", "abc def", "abc def"},  // no width: the value's length
      {"(A3)", "", "   "},
      {"(A2, A3)", "FC", "FC"},  // list exhausted at the second A: nothing more written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " '" + c.value + "'");
    EXPECT_EQ(written(Layout::from_text(c.layout), c.value), std::string(c.record) + "\r\n");
  }
}

TEST(WriteFields, StringVariableUsesItsLength) {
  const std::string name = "run.ctl             ";  // a 20-character variable
  EXPECT_EQ(written(Layout("(A20)"), name), name + "\r\n");
  EXPECT_EQ(written(Layout("(A24)"), name), "    " + name + "\r\n");
}

TEST(WritePositioning, RecordShapes) {
  EXPECT_EQ(written(Layout("(2X)")), "  \r\n");  // blanks even at the end
  EXPECT_EQ(written(Layout("(A, 5X)"), "ab"), "ab     \r\n");
  EXPECT_EQ(written(Layout("(1X, I3)"), 5), "   5\r\n");
  EXPECT_EQ(written(Layout("(A, T10, A)"), "ab", "c"), "ab       c\r\n");
  EXPECT_EQ(written(Layout("(T3, A, T1, A)"), "cd", "ab"), "abcd\r\n");
  EXPECT_EQ(written(Layout("(A)"), ""), "\r\n");
  EXPECT_EQ(written(Layout("(I3)")), "\r\n");  // no values: an empty record
  EXPECT_EQ(written(Layout("(I3, /, I3)"), 1, 2), "  1\r\n  2\r\n");
  EXPECT_EQ(written(Layout("(/, I3)"), 1), "\r\n  1\r\n");
  EXPECT_EQ(written(Layout("(I3, //)"), 1), "  1\r\n\r\n\r\n");
  EXPECT_EQ(written(Layout("(1X, 'Z(I,J)=')")), " Z(I,J)=\r\n");
  EXPECT_EQ(written(Layout("('it''s')")), "it's\r\n");
  EXPECT_EQ(written(Layout("(\"say \"\"hi\"\"\")")), "say \"hi\"\r\n");
}

TEST(WritePositioning, ListExhaustedStopsAtNextDataDescriptor) {
  // A trailing literal after the last value is written; one after a further field is not.
  EXPECT_EQ(written(Layout("(1X, 'PUMS(', I5, ')', 2X, '  T=', F10.2, '   HR')"), 3, 1.5),
            " PUMS(    3)    T=      1.50   HR\r\n");
  EXPECT_EQ(written(Layout("('a=', I2, ' b=', I2, ' end')"), 1), "a= 1 b=\r\n");
  EXPECT_EQ(written(Layout("(3I3, ' end')"), 1, 2), "  1  2\r\n");
  EXPECT_EQ(written(Layout("(2('x', I2))"), 7), "x 7x\r\n");
}

TEST(WritePositioning, ReversionToLastTopLevelGroup) {
  std::vector<int> values(22);
  for (int i = 0; i < 22; ++i) values[static_cast<std::size_t>(i)] = i + 1;
  const std::string record_1 =
      "FC     1       2       3       4       5       6       7       8       9      10";
  const std::string record_2 =
      "      11      12      13      14      15      16      17      18      19      20";
  const std::string record_3 = "      21      22";
  EXPECT_EQ(written(Layout("(A2, (T3, I6, 9I8))"), "FC", values),
            record_1 + "\r\n  " + record_2.substr(2) + "\r\n  " + record_3.substr(2) + "\r\n");
  // No group: the whole layout again.
  EXPECT_EQ(written(Layout("(2I3)"), 1, 2, 3, 4, 5), "  1  2\r\n  3  4\r\n  5\r\n");
  // The group's repeat count applies again, and literals before it are not repeated.
  EXPECT_EQ(written(Layout("('h', 2(I2), '|')"), 1, 2, 3, 4, 5), "h 1 2|\r\n 3 4|\r\n 5\r\n");
  // A layout that is one group: eight values per record, the last record short.
  const std::vector<double> grid(10, 1.25);
  EXPECT_EQ(written(Layout("((8F10.3))"), grid),
            std::string(8 * 10, ' ')
                    .replace(0, 80,
                             "     1.250     1.250     1.250     1.250"
                             "     1.250     1.250     1.250     1.250") +
                "\r\n     1.250     1.250\r\n");
  // Reversion to the last of two top-level groups.
  EXPECT_EQ(written(Layout("((I2), 2(I3))"), 1, 2, 3, 4, 5), " 1  2  3\r\n  4  5\r\n");
}

TEST(WritePositioning, ScaleFactorAppliesToLaterEFields) {
  EXPECT_EQ(written(Layout("(2(1P, E15.7), I5)"), 0.5, 250.0, 12),
            "  5.0000000E-01  2.5000000E+02   12\r\n");
  EXPECT_EQ(written(Layout("(E12.4, 1PE12.4)"), 0.5, 0.5), "  0.5000E+00  5.0000E-01\r\n");
  EXPECT_EQ(written(Layout("(3(1P, E13.5))"), 1.0, -2.0, 3.0, 4.0),
            "  1.00000E+00 -2.00000E+00  3.00000E+00\r\n  4.00000E+00\r\n");
}

TEST(WritePositioning, LongRowsOfTheRasterLayout) {
  std::vector<double> values(37, 1.5);
  const std::string record = written(Layout("(2500F7.2)"), values);
  EXPECT_EQ(record.size(), 37u * 7u + 2u);
  EXPECT_EQ(record.substr(0, 14), "   1.50   1.50");
  std::vector<double> long_row(2501, 0.25);
  const std::string two = written(Layout("(2500F7.2)"), long_row);
  EXPECT_EQ(two.size(), 2500u * 7u + 2u + 7u + 2u);
  EXPECT_EQ(two.substr(2500 * 7), "\r\n   0.25\r\n");
}

TEST(WriteValueLists, OutputListAndMixedSpans) {
  recordio::OutputList list;
  list.add(std::string("AB"));
  list.add(3);
  list.add(2.5);
  EXPECT_EQ(written(Layout("(A2, I4, F6.2)"), list), "AB   3  2.50\r\n");
  const std::vector<float> floats = {1.25f, -0.5f};
  const std::vector<int> ints = {1, 2};
  EXPECT_EQ(written(Layout("(2F6.2, 2I3)"), floats, ints), "  1.25 -0.50  1  2\r\n");
}
