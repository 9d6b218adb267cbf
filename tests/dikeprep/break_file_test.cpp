// The break width and the five records of a break file, compared byte for byte.
#include "dikeprep/break_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace dikeprep {
namespace {

using flood_test::read_file;
using flood_test::ScratchDir;

// The width is the factor times the sum of the third descriptor fields: 10 x (1 + 2 + 4) = 70 in
// the first case, and 0 when there are no descriptors.
TEST(ComputeBreakWidth, FactorTimesTotalFaceCount) {
  struct Case {
    const char* name;
    float width_factor;
    std::vector<BreakDescriptor> descriptors;
    float expected;
  };
  // In the last case the counts add up to 2147483648, one more than a signed 32-bit integer holds,
  // so they must not be summed in that type. The float result is exact because 2^31 is a power of
  // two.
  const Case cases[] = {
      {"three breaks of 1, 2 and 4 faces",
       10.0f,
       {{3, 4, 1, 1, 0, 0, 0}, {5, 6, 2, 1, 2, 0, 0}, {7, 8, 4, 1, 2, 3, 4}},
       70.0f},
      {"one break, half a metre per face", 0.5f, {{47, 12, 2, 1, 3, 3, 2}}, 1.0f},
      {"no breaks", 10.0f, {}, 0.0f},
      // A 32-bit result: 0.1 x 5 is exactly 0.5 (written "0."), where 0.1 read in 32 bits
      // and multiplied in 64 would keep 0.50000000745 (written "1.").
      {"32-bit product", 0.1f, {{1, 1, 5, 0, 0, 0, 0}}, 0.5f},
      {"face counts whose sum passes 2^31",
       1.0f,
       {{1, 1, 2147483647, 0, 0, 0, 0}, {2, 2, 1, 0, 0, 0, 0}},
       2147483648.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared without a tolerance: a result one float step away fails.
    EXPECT_EQ(compute_break_width(c.width_factor, c.descriptors), c.expected);
  }
}

// Writes one break file named "brk.dat" and returns its bytes.
std::string written_break_file(const BreakDescriptor& descriptor, float width,
                               const std::vector<float>& series) {
  // Cases of a loop share one scratch folder, so from the second case on brk.dat already exists;
  // the open has to accept a new file as well as an existing one.
  recordio::open(101, "brk.dat", recordio::Status::kUnknown);
  write_break_file(101, descriptor, width, series);
  // The unit is closed before the file is read back, so that no record is still waiting to be
  // written, and unit 101 is free for the next call.
  recordio::close(101);
  return read_file("brk.dat");
}

TEST(WriteBreakFile, RecordsWrapTenValuesPerLine) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    std::vector<float> series;
    std::string times;   // expected FD record(s)
    std::string values;  // expected FE record(s)
  };
  // The FD record holds the positions of the values counted from 0, so eleven values give times
  // 0.0 to 10.0. The first number on a line ends at column 8 and each later one takes eight more
  // columns; the eleventh value starts a new line, which has blanks where the tag would stand.
  const Case cases[] = {
      {"empty series: tags alone", {}, "FD\r\n", "FE\r\n"},
      {"one value", {93.862f}, "FD   0.0\r\n", "FE  93.9\r\n"},
      {"exactly ten values: one line",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       "FD   0.0     1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0\r\n",
       "FE   1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0    10.0\r\n"},
      {"eleven values: continuation from column 3",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       "FD   0.0     1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0\r\n"
       "    10.0\r\n",
       "FE   1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0    10.0\r\n"
       "    11.0\r\n"},
  };
  const BreakDescriptor descriptor = {3, 4, 1, 1, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is right-aligned in six columns after the tag: 11 has two digits, so four blanks
    // precede it. The FB and FC records are the same for each case because descriptor and width do
    // not change.
    const std::string head = "FA" + std::string(6 - std::to_string(c.series.size()).size(), ' ') +
                             std::to_string(c.series.size()) +
                             "\r\n"
                             "FB     3       4       1       1       0       0       0\r\n"
                             "FC   70.\r\n";
    EXPECT_EQ(written_break_file(descriptor, 70.0f, c.series), head + c.times + c.values);
  }
}

TEST(WriteBreakFile, TwentyThreeValuesTakeThreeLinesEach) {
  ScratchDir scratch;
  std::vector<float> series(23);
  // Steps of 5 make the values differ from the times 0 to 22 everywhere but at the first entry, so
  // swapped FD and FE records would show. The 23 values split into lines of 10, 10 and 3.
  for (std::size_t i = 0; i < series.size(); ++i) series[i] = 5.0f * static_cast<float>(i);
  const std::string expected =
      "FA    23\r\n"
      "FB     7       8       4       1       2       3       4\r\n"
      "FC   70.\r\n"
      "FD   0.0     1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0\r\n"
      "    10.0    11.0    12.0    13.0    14.0    15.0    16.0    17.0    18.0    19.0\r\n"
      "    20.0    21.0    22.0\r\n"
      "FE   0.0     5.0    10.0    15.0    20.0    25.0    30.0    35.0    40.0    45.0\r\n"
      "    50.0    55.0    60.0    65.0    70.0    75.0    80.0    85.0    90.0    95.0\r\n"
      "   100.0   105.0   110.0\r\n";
  EXPECT_EQ(written_break_file({7, 8, 4, 1, 2, 3, 4}, 70.0f, series), expected);
}

// Values are rounded from their 32-bit value: 167.65 is 167.6499939 in 32 bits, 55.25 and
// -2.25 are exact ties that go to the even digit, 0.05 is a little above 0.05.
TEST(WriteBreakFile, ValuesRoundFromTheir32BitValue) {
  ScratchDir scratch;
  // The width 0.5 is a tie as well and goes to the even 0, written "0.". -1234567 and 123456.7
  // fill their eight columns completely, so they follow the number before them without a blank; a
  // reader has to split these records by column, not by spaces.
  const std::string expected =
      "FA     6\r\n"
      "FB    -1       0       0       0       0       0-1234567\r\n"
      "FC    0.\r\n"
      "FD   0.0     1.0     2.0     3.0     4.0     5.0\r\n"
      "FE  55.2   167.6     0.1    -2.2    -0.1123456.7\r\n";
  EXPECT_EQ(written_break_file({-1, 0, 0, 0, 0, 0, -1234567}, 0.5f,
                               {55.25f, 167.65f, 0.05f, -2.25f, -0.05f, 123456.7f}),
            expected);
}

TEST(WriteBreakFile, FieldsTooNarrowFillWithAsterisks) {
  ScratchDir scratch;
  // Each asterisk run is as wide as its field: six columns for the first field of a record, eight
  // for the later ones. 1234567 needs seven columns and 123456789 nine; "123456." needs seven
  // because the point counts too. In FE a field of six and one of eight overflow side by side,
  // which gives fourteen asterisks. The FD times still fit and are written normally.
  const std::string expected =
      "FA     2\r\n"
      "FB******       0       0       0       0       0********\r\n"
      "FC******\r\n"
      "FD   0.0     1.0\r\n"
      "FE**************\r\n";
  EXPECT_EQ(
      written_break_file({1234567, 0, 0, 0, 0, 0, 123456789}, 123456.0f, {12345.6f, 123456789.0f}),
      expected);
}

}  // namespace
}  // namespace dikeprep
