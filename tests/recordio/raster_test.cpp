// Raster headers built and parsed character by character, and the simulator's data rows.
#include "recordio/raster.h"

#include <chrono>

#include "record_helpers.h"

using namespace recordio_test;
using recordio::RasterHeader;
using recordio::RasterHeaderLines;

namespace {

// Blank-fills to the full 80 columns of a header line, so comparisons also check the trailing
// blanks. resize would cut a longer text at column 80.
std::string line80(const std::string& text) {
  std::string line = text;
  line.resize(80, ' ');
  return line;
}

}  // namespace

// Both corners lose their fraction by truncation, not rounding: 2650123.9 becomes 2650123,
// followed by twelve zeros.
TEST(RasterHeader, WriterLinesCharacterByCharacter) {
  RasterHeader header;
  header.ncols = 150;
  header.nrows = 7;
  header.xllcorner = 250000.75;
  header.yllcorner = 2650123.9;
  header.cellsize = 40.0;
  header.NODATA_value = -9999;
  const RasterHeaderLines lines = recordio::format_raster_header(header);
  EXPECT_EQ(lines[0], line80("ncols         150"));
  EXPECT_EQ(lines[1], line80("nrows         7"));
  EXPECT_EQ(lines[2], line80("xllcorner     250000.000000000000"));
  EXPECT_EQ(lines[3], line80("yllcorner     2650123.000000000000"));
  EXPECT_EQ(lines[4], line80("cellsize      40.000000000000"));
  EXPECT_EQ(lines[5], line80("NODATA_value  -9999"));
  const RasterHeader back = recordio::parse_raster_header(lines);
  EXPECT_EQ(back.ncols, 150);
  EXPECT_EQ(back.nrows, 7);
  EXPECT_EQ(back.xllcorner, 250000.0);  // the writer drops the fraction
  EXPECT_EQ(back.yllcorner, 2650123.0);
  EXPECT_EQ(back.cellsize, 40.0);
  EXPECT_EQ(back.NODATA_value, -9999);
}

// Zero yields no digits at all: ncols 0 leaves the label alone on its line, and 0.5 starts with
// its point. -0.5 truncates to zero and loses its sign too, while -250.75 keeps its sign as -250.
TEST(RasterHeader, WriterDigitRuleEdges) {
  struct Case {
    int ncols;
    double corner;
    int nodata;
    const char* ncols_line;
    const char* corner_line;
    const char* nodata_line;
  } const cases[] = {
      {0, 0.5, 0, "ncols", "xllcorner     .000000000000", "NODATA_value"},  // 0 has no digit
      {99999, 99999999.9, 99999999, "ncols         99999", "xllcorner     99999999.000000000000",
       "NODATA_value  99999999"},
      {10, -0.5, -9999999, "ncols         10", "xllcorner     .000000000000",
       "NODATA_value  -9999999"},
      {100, 1000.0, 1, "ncols         100", "xllcorner     1000.000000000000", "NODATA_value  1"},
      // Outside the digit rule's range the full decimal text is written.
      {123456, -250.75, -12345678, "ncols         123456", "xllcorner     -250.000000000000",
       "NODATA_value  -12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ncols_line);
    // Fields not set here keep their defaults, so just the lines for ncols, xllcorner and
    // NODATA_value are compared.
    RasterHeader header;
    header.ncols = c.ncols;
    header.xllcorner = c.corner;
    header.NODATA_value = c.nodata;
    const RasterHeaderLines lines = recordio::format_raster_header(header);
    EXPECT_EQ(lines[0], line80(c.ncols_line));
    EXPECT_EQ(lines[2], line80(c.corner_line));
    EXPECT_EQ(lines[5], line80(c.nodata_line));
  }
}

TEST(RasterHeader, ReaderKeepsFractionAndPreviousEnd) {
  RasterHeaderLines lines = {
      line80("ncols         150"),
      // No blank after the value in columns 15-80: the end column of the line before (17)
      // stays in use, so only columns 15-17 count.
      std::string("nrows         ") + std::string(66, '2'),
      line80("xllcorner     312345.5"),  // written by other software: the fraction is kept
      line80("yllcorner     2650000.125 trailing text"),
      line80("cellsize      40"),
      line80("NODATA_value  -9999"),
  };
  RasterHeader h = recordio::parse_raster_header(lines);
  EXPECT_EQ(h.ncols, 150);
  EXPECT_EQ(h.nrows, 222);
  EXPECT_EQ(h.xllcorner, 312345.5);
  EXPECT_EQ(h.yllcorner, 2650000.125);
  EXPECT_EQ(h.cellsize, 40.0);
  EXPECT_EQ(h.NODATA_value, -9999);

  // A value not starting in column 15 is read as garbage: characters count at their code
  // minus that of "0" (a blank is -16).
  lines[0] = line80("ncols 150");
  // The digits sit in columns 7-9, so column 15 is already blank and the value is empty.
  EXPECT_EQ(recordio::parse_raster_header(lines).ncols, 0);  // no value text from column 15
  lines[4] = line80("cellsize      4x");
  // 'x' is code 120 and "0" is 48, so the second digit counts as 72: 4 * 10 + 72 = 112.
  EXPECT_EQ(recordio::parse_raster_header(lines).cellsize, 4 * 10 + ('x' - '0'));
  lines[5] = line80("NODATA_value  9999");
  EXPECT_EQ(recordio::parse_raster_header(lines).NODATA_value, 9999);
  // A run of digits beyond the 32-bit range is held at its limit instead of overflowing.
  lines[0] = line80("ncols         " + std::string(40, '9'));
  EXPECT_EQ(recordio::parse_raster_header(lines).ncols, 2147483647);
}

// Comparisons are exact, so the expected values must repeat the parser's arithmetic: each digit
// times 1 / 10^k, added from left to right. A decimal literal such as 2.675 may differ in the last
// bit.
TEST(RasterHeader, FractionDigitsAddTenToTheMinusK) {
  RasterHeaderLines lines = {line80("ncols         1"),          line80("nrows         1"),
                             line80("xllcorner     0.1"),        line80("yllcorner     2.675"),
                             line80("cellsize      12.3456789"), line80("NODATA_value  1")};
  const RasterHeader h = recordio::parse_raster_header(lines);
  EXPECT_EQ(h.xllcorner, 0.1);
  EXPECT_EQ(h.yllcorner, 2.0 + 6 * (1 / 10.0) + 7 * (1 / 100.0) + 5 * (1 / 1000.0));
  // Multiplying by the rounded reciprocal is deliberate here: dividing the digit by power
  // directly, or summing in another order, can round differently and break the exact match below.
  double cellsize = 12.0, power = 1.0;
  for (char ch : std::string("3456789")) {
    power *= 10.0;
    cellsize = cellsize + (ch - '0') * (1.0 / power);
  }
  EXPECT_EQ(h.cellsize, cellsize);
}

// Whole-number corners survive the round trip, since the writer drops fractions.
TEST(RasterHeader, WriteAndReadThroughUnits) {
  const std::string path = scratch_file("header.asc");
  RasterHeader header;
  header.ncols = 3;
  header.nrows = 2;
  header.xllcorner = 1000.0;
  header.yllcorner = 2000.0;
  header.cellsize = 5.0;
  header.NODATA_value = -9999;
  recordio::open(50, path, recordio::Status::kUnknown);
  const RasterHeaderLines written_lines = recordio::write_raster_header(50, header);
  recordio::close(50);
  std::string expected;
  // Each header record takes 82 bytes on disk: 80 columns, then CR and LF.
  for (const std::string& line : written_lines) expected += line + "\r\n";
  EXPECT_EQ(read_file(path), expected);
  recordio::open(50, path, recordio::Status::kOld);
  RasterHeaderLines read_lines;
  const RasterHeader back = recordio::read_raster_header(50, &read_lines);
  recordio::close(50);
  // The lines handed back by the reader are the bare 80 columns, without the line end.
  EXPECT_EQ(read_lines, written_lines);
  EXPECT_EQ(back.ncols, 3);
  EXPECT_EQ(back.yllcorner, 2000.0);
  EXPECT_EQ(back.NODATA_value, -9999);
}

TEST(RasterData, NorthernRowFirstSevenColumnsEach) {
  RasterHeader header;
  header.ncols = 3;
  header.nrows = 2;
  header.cellsize = 1.0;
  header.NODATA_value = -9999;
  // The grid is larger than the raster, with cells 1-3 by 1-2 inside a border of 99.0. A border
  // cell written by mistake would show up as 99.00 in the output.
  recordio::Grid2<double> cells(0, 5, 0, 4, 99.0);
  cells(1, 1) = 1.0;
  cells(2, 1) = -0.004;
  cells(3, 1) = 12345.678;  // does not fit F7.2
  cells(1, 2) = 2.5;
  cells(2, 2) = -9999.0;  // written unchanged
  cells(3, 2) = 0.125;
  const std::string path = scratch_file("grid.asc");
  recordio::open(51, path, recordio::Status::kUnknown);
  recordio::write_raster(51, header, cells);
  recordio::close(51);
  const std::string bytes = read_file(path);
  // Six header records of 82 bytes put the first data row at byte 492. A row is 3 * 7 columns plus
  // CR LF, 23 bytes. The size check has to stop the test on failure, as substr throws when the
  // text is shorter than the offset.
  const std::size_t data = 6 * 82;
  ASSERT_EQ(bytes.size(), data + 2 * 23);
  // Row j = 2 comes first. 12345.68 and -9999.00 both need eight columns, so each fills its seven
  // with asterisks; the no-data value gets no special treatment. -0.004 keeps its sign as -0.00,
  // and the exact tie 0.125 goes to the even digit, 0.12.
  EXPECT_EQ(bytes.substr(data), "   2.50*******   0.12\r\n   1.00  -0.00*******\r\n");
}

// The elapsed time is recorded and printed but not checked, so a slow machine can't fail this
// test; the file size is what decides it.
TEST(RasterData, LargeRasterWrittenQuickly) {
  const int n = 1500;
  RasterHeader header;
  header.ncols = n;
  header.nrows = n;
  header.cellsize = 10.0;
  recordio::Grid2<double> cells(0, n + 2, 0, n + 2);
  // The remainder is taken in integers before the division, so values run from 0.00 to 99.99 and
  // fit F7.2; cell (1, 1) is 20 / 100.0 = 0.20.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) cells(i, j) = (i * 7 + j * 13) % 10000 / 100.0;
  const std::string path = scratch_file("large.asc");
  // The timed span includes open and close, so output still buffered until the close is counted;
  // filling the grid and reading the file back are not.
  const auto start = std::chrono::steady_clock::now();
  recordio::open(52, path, recordio::Status::kUnknown);
  recordio::write_raster(52, header, cells);
  recordio::close(52);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 492 header bytes plus 1500 rows of 10502 bytes make 15753492.
  EXPECT_EQ(read_file(path).size(), 6u * 82u + static_cast<std::size_t>(n) * (n * 7 + 2));
  RecordProperty("write_seconds", std::to_string(seconds));
  std::printf("1500 x 1500 raster written in %.3f s\n", seconds);
  // Removed at once rather than at program end, because the scratch directory may be held in
  // memory.
  std::filesystem::remove(path);
}
