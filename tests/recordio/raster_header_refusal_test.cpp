// The raster header reader: the value of each line is the text after its label and blanks;
// a wrong label, a value that is not a number, a decimal comma, a byte-order mark, a binary
// file and a cell size of 0 or below are refused naming the record; the suite's own layout
// reads exactly as the character parser reads it.
#include <string>

#include "record_helpers.h"
#include "recordio/raster.h"

using namespace recordio_test;

namespace {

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

TEST(RasterHeaderRefusal, WrongLabelsAndValuesAreNamedWithTheirRecord) {
  struct Case {
    int line;
    std::string text;
    std::string want;  // after "<file> (unit 77) record "
  };
  const Case cases[] = {
      {5, "NODATA_value  NODATA",
       "7: NODATA_value must be a whole number, got \"NODATA\"; give the raster an integer "
       "no-data value (gdal_translate -a_nodata -9999)"},
      {5, "NODATA_value  -3.4028234663852886e+38",
       "7: NODATA_value must be a whole number, got \"-3.4028234663852886e+38\"; give the "
       "raster an integer no-data value (gdal_translate -a_nodata -9999)"},
      {5, "NODATA_value  99999999999", "7: NODATA_value \"99999999999\" is outside the 32-bit "
                                       "integer range"},
      {5, "0 0 0 0", "7: expected the label \"NODATA_value\", found \"0\"; the header has no "
                     "NODATA_value line: give one (gdal_translate -a_nodata -9999)"},
      {4, "cellsize      nan", "6: cellsize must be a number, got \"nan\""},
      {0, "ncols         12a", "2: ncols must be a whole number of 0 or more, got \"12a\""},
      {1, "nrows         -3", "3: nrows must be a whole number of 0 or more, got \"-3\""},
      {1, "nrows         2.0", "3: nrows must be a whole number of 0 or more, got \"2.0\""},
      {2, "xllcorner     1.5.2", "4: xllcorner must be a number, got \"1.5.2\""},
      {2, "xllcorner     250000,25",
       "4: xllcorner \"250000,25\" holds a comma: the decimal separator is a point (\"12.5\", "
       "not \"12,5\")"},
      {4, "cellsize      .", "6: cellsize must be a number, got \".\""},
      {4, "cellsize      ", "6: cellsize has no value"},
      {3, "yllcorner     20\r00", "5: yllcorner must be a number, got \"20\\r00\""},
      {4, "cellsize      0", "6: cellsize must be above 0, got \"0\""},
      {4, "cellsize      -20", "6: cellsize must be above 0, got \"-20\""},
      {4, "cellsize      0.000", "6: cellsize must be above 0, got \"0.000\""},
      {0, "nclos         4", "2: expected the label \"ncols\", found \"nclos\""},
      {1, "ncols         3", "3: expected the label \"nrows\", found \"ncols\""},
      {2, "xllcenter     1010",
       "4: expected the label \"xllcorner\", found \"xllcenter\"; the corner of the lower-left "
       "cell is wanted, its centre less half a cell"},
      {4, "dx            20", "6: expected the label \"cellsize\", found \"dx\"; cells must be "
                               "square (one cellsize)"},
      {0, "\xef\xbb\xbfncols         4",
       "2: the file starts with a UTF-8 byte-order mark; save it as plain text without one"},
      {0, std::string("II*\0\x08\0\0\0", 8) + "\x10\x01",
       "2: this is a GeoTIFF (TIFF) raster, not an ASCII raster: the suite reads Esri ASCII "
       "grids (a six-line text header, then the rows); convert it with gdal_translate -of "
       "AAIGrid in.tif out.asc"},
      {0, std::string("MM\0*\0\0\0\x08", 8), "2: this is a GeoTIFF (TIFF) raster, not an ASCII"
                                              " raster: the suite reads Esri ASCII grids (a "
                                              "six-line text header, then the rows); convert it "
                                              "with gdal_translate -of AAIGrid in.tif out.asc"},
      {0, "\x89PNG\r", "2: this is a PNG image, not an ASCII raster: the suite reads Esri ASCII "
                       "grids (a six-line text header, then the rows); convert it with "
                       "gdal_translate -of AAIGrid in.tif out.asc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal<double>(header_file(c.line, c.text)), c.want);
    EXPECT_EQ(refusal<float>(header_file(c.line, c.text)), c.want);
  }
}

TEST(RasterHeaderRefusal, TheSuitesOwnLayoutReadsAsItsCharacterParserReadsIt) {
  // Every header the writer produces, read through a unit, equals the character parser's
  // reading of the same lines: the fraction the writer drops, the digit rule in 32 bits.
  const recordio::RasterHeader headers[] = {
      {150, 120, 250000.75, 2587444.0, 40.0, -9999},
      {7, 5, 312345.0, 2572000.0, 12.0, -1},
      {1, 99999, 0.0, 99999999.0, 1.0, 99999999},
  };
  for (const recordio::RasterHeader& h : headers) {
    const recordio::RasterHeaderLines lines = recordio::format_raster_header(h);
    std::string contents = "title\n";
    for (const std::string& line : lines) contents += line + "\n";
    write_file(scratch_file("header.asc"), contents);
    for (int precision = 0; precision < 2; ++precision) {
      recordio::open(kTestUnit, scratch_file("header.asc"), recordio::Status::kOld);
      recordio::skip_records(kTestUnit, 1);
      if (precision == 0) {
        const auto read = recordio::read_raster_header<double>(kTestUnit);
        const auto parsed = recordio::parse_raster_header<double>(lines);
        EXPECT_EQ(read.ncols, parsed.ncols);
        EXPECT_EQ(read.nrows, parsed.nrows);
        EXPECT_EQ(read.xllcorner, parsed.xllcorner);
        EXPECT_EQ(read.yllcorner, parsed.yllcorner);
        EXPECT_EQ(read.cellsize, parsed.cellsize);
        EXPECT_EQ(read.NODATA_value, parsed.NODATA_value);
      } else {
        const auto read = recordio::read_raster_header<float>(kTestUnit);
        const auto parsed = recordio::parse_raster_header<float>(lines);
        EXPECT_EQ(read.xllcorner, parsed.xllcorner);
        EXPECT_EQ(read.cellsize, parsed.cellsize);
        EXPECT_EQ(read.NODATA_value, parsed.NODATA_value);
      }
      recordio::close(kTestUnit);
    }
  }
}

TEST(RasterHeaderRefusal, ACountOrNoDataCodeOfZeroWrittenWithoutDigitsReadsAsZero) {
  // The writer gives 0 no digit; the character parser then reads the blanks after the
  // previous line's end as digits. Read through a unit, the empty value is 0.
  const recordio::RasterHeaderLines lines =
      recordio::format_raster_header({0, 3, 1000.0, 2000.0, 20.0, 0});
  std::string contents = "title\n";
  for (const std::string& line : lines) contents += line + "\n";
  write_file(scratch_file("header.asc"), contents);
  recordio::open(kTestUnit, scratch_file("header.asc"), recordio::Status::kOld);
  recordio::skip_records(kTestUnit, 1);
  const recordio::RasterHeader h = recordio::read_raster_header<double>(kTestUnit);
  recordio::close(kTestUnit);
  EXPECT_EQ(h.ncols, 0);
  EXPECT_EQ(h.nrows, 3);
  EXPECT_EQ(h.NODATA_value, 0);
}

TEST(RasterHeaderRefusal, ValuesAfterTheLabelAndItsBlanksAsOtherToolsWriteThem) {
  // The value is the text after the label and its blanks wherever it starts: GIS tools put
  // it after one blank or at another column, write labels in capitals, use tabs.
  struct Case {
    std::string header;
    recordio::RasterHeader want;
  };
  const Case cases[] = {
      {"ncols 150\nnrows 120\nxllcorner 312345.5\nyllcorner 2572000.25\ncellsize 12\n"
       "NODATA_value -9999\n",
       {150, 120, 312345.5, 2572000.25, 12.0, -9999}},
      {"NCOLS\t4\nNROWS\t3\nXLLCORNER\t-1000.5\nYLLCORNER\t-2000\nCELLSIZE\t8.3333333333333e-05\n"
       "NODATA_VALUE\t-9999.0\n",
       {4, 3, -1000.5, -2000.0, 8.3333333333333e-05, -9999}},
      {"ncols                  4   \nnrows +3\nxllcorner 1e3\nyllcorner 2E+3\ncellsize .5\n"
       "NODATA_value 0 trailing words are not read\n",
       {4, 3, 1000.0, 2000.0, 0.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    write_file(scratch_file("header.asc"), "title\n" + c.header);
    recordio::open(kTestUnit, scratch_file("header.asc"), recordio::Status::kOld);
    recordio::skip_records(kTestUnit, 1);
    const recordio::RasterHeader h = recordio::read_raster_header<double>(kTestUnit);
    recordio::close(kTestUnit);
    EXPECT_EQ(h.ncols, c.want.ncols);
    EXPECT_EQ(h.nrows, c.want.nrows);
    EXPECT_DOUBLE_EQ(h.xllcorner, c.want.xllcorner);
    EXPECT_DOUBLE_EQ(h.yllcorner, c.want.yllcorner);
    EXPECT_DOUBLE_EQ(h.cellsize, c.want.cellsize);
    EXPECT_EQ(h.NODATA_value, c.want.NODATA_value);
  }
}
