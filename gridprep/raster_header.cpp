// Raster header lines parsed character by character in 32-bit reals, and written through
// the shared writer.
#include "gridprep/raster_header.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "recordio/recordio.h"

namespace gridprep {
namespace {

constexpr int kValueColumn = 15;
constexpr int kLineWidth = 80;

// Character at 1-based column `col`; a short line reads as padded with blanks.
char at(const std::string& line, int col) {
  const auto index = static_cast<std::size_t>(col - 1);
  return index < line.size() ? line[index] : ' ';
}

int digit(const std::string& line, int col) { return at(line, col) - '0'; }

// 10^e as a 32-bit real (exact up to 10^10; infinity beyond the float range).
float power_of_ten(int e) {
  float p = 1.0f;
  for (int k = 0; k < e; ++k) p = p * 10.0f;
  return p;
}

// Sum of digit * 10^(last - column) over columns first .. last, in a 64-bit integer held
// within the 32-bit range: a header with more digits than an int holds saturates instead
// of overflowing, so the capacity checks that follow see a too-large value.
int integer_digits(const std::string& line, int first, int last) {
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  std::int64_t value = 0;
  for (int col = first; col <= last; ++col) {
    value = value * 10 + digit(line, col);
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
  }
  return static_cast<int>(value);
}

// The same sum for a real: each term digit * 10^(last - column) added in 32-bit reals.
float real_digits(const std::string& line, int first, int last) {
  float value = 0.0f;
  for (int col = first; col <= last; ++col) {
    const int d = digit(line, col);
    if (d == 0) continue;
    value = value + static_cast<float>(d) * power_of_ten(last - col);
  }
  return value;
}

// Walks the six lines in order, carrying the end column from one line to the next.
class HeaderLineParser {
 public:
  int parse_integer(const std::string& line) {
    find_end(line);
    return integer_digits(line, kValueColumn, end_);
  }

  // A "-" in column 15 makes the value negative; its digits then start in column 16.
  int parse_nodata(const std::string& line) {
    find_end(line);
    if (at(line, kValueColumn) == '-') return -integer_digits(line, kValueColumn + 1, end_);
    return integer_digits(line, kValueColumn, end_);
  }

  // Integer part up to a point (or up to the end of the value when there is none), then
  // digit * 10^-k for the k-th digit after the point, up to the first blank.
  float parse_real(const std::string& line) {
    const int point = find_point_or_end(line);
    float value = real_digits(line, kValueColumn, end_);
    if (point == 0) return value;
    for (int col = point + 1, k = 1; col <= kLineWidth && at(line, col) != ' '; ++col, ++k) {
      value = value + static_cast<float>(digit(line, col)) * (1.0f / power_of_ten(k));
    }
    return value;
  }

 private:
  // The first column from 15 that is not blank and is followed by a blank; when there is
  // none the end column of the previous line stays in use.
  void find_end(const std::string& line) {
    for (int col = kValueColumn; col < kLineWidth; ++col) {
      if (at(line, col) != ' ' && at(line, col + 1) == ' ') {
        end_ = col;
        return;
      }
    }
  }

  // Like find_end, but a "." met first stops the scan and the value's end is the column
  // before it: returns the point's column, or 0 when the value ends without a point.
  int find_point_or_end(const std::string& line) {
    for (int col = kValueColumn; col <= kLineWidth; ++col) {
      if (at(line, col) == '.') {
        end_ = col - 1;
        return col;
      }
      if (col < kLineWidth && at(line, col) != ' ' && at(line, col + 1) == ' ') {
        end_ = col;
        return 0;
      }
    }
    return 0;
  }

  // Before any line has set it, the value is empty.
  int end_ = kValueColumn - 1;
};

}  // namespace

RasterHeader parse_raster_header(const recordio::RasterHeaderLines& lines) {
  HeaderLineParser parser;
  RasterHeader header;
  header.ncols = parser.parse_integer(lines[0]);
  header.nrows = parser.parse_integer(lines[1]);
  header.xllcorner = parser.parse_real(lines[2]);
  header.yllcorner = parser.parse_real(lines[3]);
  header.cellsize = parser.parse_real(lines[4]);
  header.NODATA_value = parser.parse_nodata(lines[5]);
  return header;
}

RasterHeader read_raster_header(int unit, recordio::RasterHeaderLines* lines) {
  static const recordio::Layout kHeaderLine("(A80)");
  recordio::RasterHeaderLines texts;
  for (std::string& text : texts) {
    text.assign(kLineWidth, ' ');
    recordio::read(unit, kHeaderLine, text);
  }
  if (lines != nullptr) *lines = texts;
  return parse_raster_header(texts);
}

recordio::RasterHeaderLines write_raster_header(int unit, const RasterHeader& header) {
  recordio::RasterHeader shared;
  shared.ncols = header.ncols;
  shared.nrows = header.nrows;
  shared.xllcorner = header.xllcorner;
  shared.yllcorner = header.yllcorner;
  shared.cellsize = header.cellsize;
  shared.NODATA_value = header.NODATA_value;
  return recordio::write_raster_header(unit, shared);
}

}  // namespace gridprep
