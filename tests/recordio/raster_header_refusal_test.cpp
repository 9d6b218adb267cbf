// Header values the raster reader refuses: a value that is not a plain number would be
// read digit by digit as character codes ("NODATA" as 3332077), and a cell size of 0 or
// below makes every area zero or negative. Plain numbers are read exactly as before.
#include <string>

#include "record_helpers.h"
#include "recordio/raster.h"

using namespace recordio_test;

namespace {

std::string line80(const std::string& text) {
  std::string line = text;
  line.resize(80, ' ');
  return line;
}

// A header file with `replaced` put in place of line `index` (0-based) of a good header,
// preceded by one title record so that the header starts at record 2.
std::string header_file(int index, const std::string& replaced) {
  std::string lines[6] = {"ncols         4",    "nrows         3",    "xllcorner     1000.5",
                          "yllcorner     2000", "cellsize      20.0", "NODATA_value  -9999"};
  lines[index] = replaced;
  std::string text = "title\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

template <class Real>
std::string refusal(const std::string& contents) {
  const std::string path = scratch_file("header.asc");
  write_file(path, contents);
  recordio::open(kTestUnit, path, recordio::Status::kOld);
  recordio::skip_records(kTestUnit, 1);
  std::string message;
  try {
    recordio::read_raster_header<Real>(kTestUnit);
  } catch (const recordio::FatalError& error) {
    message = error.what();
    const std::string place = path + " (unit 77) record ";
    message = message.rfind(place, 0) == 0 ? message.substr(place.size()) : "[" + message + "]";
  }
  recordio::close(kTestUnit);
  return message;
}

}  // namespace

TEST(RasterHeaderRefusal, ValuesThatAreNotPlainNumbers) {
  struct Case {
    int line;
    std::string text;
    std::string want;  // after "<file> (unit 77) record "
  };
  const Case cases[] = {
      {5, "NODATA_value  NODATA", "7: NODATA_value must be a plain number, got \"NODATA\""},
      {4, "cellsize      nan", "6: cellsize must be a plain number, got \"nan\""},
      {0, "ncols         12a", "2: ncols must be a plain number, got \"12a\""},
      {1, "nrows         --3", "3: nrows must be a plain number, got \"--3\""},
      {2, "xllcorner     1.5.2", "4: xllcorner must be a plain number, got \"1.5.2\""},
      {3, "yllcorner     1e5", "5: yllcorner must be a plain number, got \"1e5\""},
      {4, "cellsize      .", "6: cellsize must be a plain number, got \".\""},
      {4, "cellsize      ", "6: cellsize must be a plain number, got \"\""},
      {3, "yllcorner     20\r00", "5: yllcorner must be a plain number, got \"20\\r00\""},
      {4, "cellsize      0", "6: cellsize must be above 0, got \"0\""},
      {4, "cellsize      0.000", "6: cellsize must be above 0, got \"0.000\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal<double>(header_file(c.line, c.text)), c.want);
    EXPECT_EQ(refusal<float>(header_file(c.line, c.text)), c.want);
  }
}

TEST(RasterHeaderRefusal, PlainNumbersAreReadAsTheParserReadsThem) {
  // Signs, a point, blanks before the value and text after a blank are all as before; the
  // values read through a unit equal those of the character parser.
  const std::string accepted[][2] = {
      {"0", "ncols         +4"},         {"2", "xllcorner     -1000.25"},
      {"3", "yllcorner     2000."},      {"4", "cellsize      .5"},
      {"5", "NODATA_value  -9999 void"}, {"0", "ncols           4"},
      {"4", "cellsize      20.0 m"},
  };
  for (const auto& row : accepted) {
    SCOPED_TRACE(row[1]);
    const int index = std::stoi(row[0]);
    const std::string contents = header_file(index, row[1]);
    EXPECT_EQ(refusal<double>(contents), "");
    const std::string path = scratch_file("header.asc");
    recordio::open(kTestUnit, path, recordio::Status::kOld);
    recordio::skip_records(kTestUnit, 1);
    recordio::RasterHeaderLines lines;
    const recordio::RasterHeader read = recordio::read_raster_header<double>(kTestUnit, &lines);
    recordio::close(kTestUnit);
    const recordio::RasterHeader parsed = recordio::parse_raster_header<double>(lines);
    EXPECT_EQ(read.ncols, parsed.ncols);
    EXPECT_EQ(read.xllcorner, parsed.xllcorner);
    EXPECT_EQ(read.yllcorner, parsed.yllcorner);
    EXPECT_EQ(read.cellsize, parsed.cellsize);
    EXPECT_EQ(read.NODATA_value, parsed.NODATA_value);
    EXPECT_EQ(lines[static_cast<std::size_t>(index)], line80(row[1]));
  }
}
