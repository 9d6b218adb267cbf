// The raster header in 32-bit reals, as the pre-processor reads and writes it: values from
// column 15, fractions kept, the end column carried over a line without a blank after its
// value; and the header as written.

#include <gtest/gtest.h>

#include <string>

#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using RasterHeader = recordio::RasterHeader32;
using recordio::RasterHeaderLines;

// A header line: label padded to 14 columns, then the value text, then blanks to 80.
std::string line(const std::string& label, const std::string& value) {
  std::string text = label;
  text.resize(14, ' ');
  text += value;
  text.resize(80, ' ');
  return text;
}

RasterHeaderLines header_lines(const std::string& ncols, const std::string& nrows,
                               const std::string& xll, const std::string& yll,
                               const std::string& cellsize, const std::string& nodata) {
  return {line("ncols", ncols),         line("nrows", nrows),       line("xllcorner", xll),
          line("yllcorner", yll),       line("cellsize", cellsize), line("NODATA_value", nodata)};
}

TEST(RasterHeader32Reader, ReadsTheValuesOfEachLine) {
  struct Case {
    const char* name;
    RasterHeaderLines lines;
    RasterHeader want;
  };
  const Case cases[] = {
      {"as the writer writes them",
       header_lines("150", "2", "250000.000000000000", "2572000.000000000000",
                    "40.000000000000", "-9999"),
       {150, 2, 250000.0f, 2572000.0f, 40.0f, -9999}},
      {"fractions written by other software are kept",
       header_lines("5", "5", "312345.5", "2572000.25", "12.5", "0"),
       {5, 5, 312345.5f, 2572000.25f, 12.5f, 0}},
      {"reals without a point, positive no-data code",
       header_lines("1500", "1", "250000", "0", "20", "9999"),
       {1500, 1, 250000.0f, 0.0f, 20.0f, 9999}},
      {"text after the value is ignored",
       header_lines("7 cols", "8 rows", "100.5 m", "200.25 m", "2.0 m", "-999 void"),
       {7, 8, 100.5f, 200.25f, 2.0f, -999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RasterHeader got = recordio::parse_raster_header<float>(c.lines);
    EXPECT_EQ(got.ncols, c.want.ncols);
    EXPECT_EQ(got.nrows, c.want.nrows);
    EXPECT_EQ(got.xllcorner, c.want.xllcorner);
    EXPECT_EQ(got.yllcorner, c.want.yllcorner);
    EXPECT_EQ(got.cellsize, c.want.cellsize);
    EXPECT_EQ(got.NODATA_value, c.want.NODATA_value);
  }
}

// A value that runs to column 80 has no blank after it: the end column of the line before
// stays in use, so only the columns up to it are read.
TEST(RasterHeader32Reader, LineWithoutBlankAfterItsValueKeepsThePreviousEndColumn) {
  RasterHeaderLines lines = header_lines("12", "", "250000.0", "0.0", "20.0", "-9999");
  lines[1] = line("nrows", "34" + std::string(64, '5'));  // columns 15-80, no blank
  const RasterHeader got = recordio::parse_raster_header<float>(lines);
  EXPECT_EQ(got.ncols, 12);
  EXPECT_EQ(got.nrows, 34);  // end column 16, from the ncols line
}

// A value with a point but no blank up to column 80 takes every digit after the point.
TEST(RasterHeader32Reader, FractionRunsToTheEndOfTheLine) {
  RasterHeaderLines lines = header_lines("1", "1", "", "0.0", "20.0", "-9999");
  lines[2] = line("xllcorner", "10.5" + std::string(62, '0'));
  EXPECT_EQ(recordio::parse_raster_header<float>(lines).xllcorner, 10.5f);
}

TEST(RasterHeader32Writer, WritesWholeNumbersFromColumn15) {
  flood_test::ScratchDir scratch;
  recordio::open(33, "out.asc", recordio::Status::kUnknown);
  const RasterHeaderLines lines =
      recordio::write_raster_header(33, RasterHeader{150, 2, 250000.75f, 2572000.0f, 40.0f, -9999});
  recordio::close(33);
  const std::string want = line("ncols", "150") + "\r\n" + line("nrows", "2") + "\r\n" +
                           line("xllcorner", "250000.000000000000") + "\r\n" +
                           line("yllcorner", "2572000.000000000000") + "\r\n" +
                           line("cellsize", "40.000000000000") + "\r\n" +
                           line("NODATA_value", "-9999") + "\r\n";
  EXPECT_EQ(flood_test::read_file("out.asc"), want);
  EXPECT_EQ(lines[2], line("xllcorner", "250000.000000000000"));

  recordio::open(23, "out.asc", recordio::Status::kOld);
  const RasterHeader back = recordio::read_raster_header<float>(23);
  recordio::close(23);
  EXPECT_EQ(back.xllcorner, 250000.0f);  // the writer drops the fraction
  EXPECT_EQ(back.NODATA_value, -9999);
}

}  // namespace
