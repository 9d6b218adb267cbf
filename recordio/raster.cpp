// ASCII raster headers, built and parsed character by character in their fixed layout,
// and the simulator's raster data records.
#include "recordio/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"

namespace recordio {
namespace {

constexpr int kLineLength = 80;
constexpr std::size_t kValueColumn = 14;  // column 15, zero-based
const char* const kLabels[6] = {"ncols",     "nrows",    "xllcorner",
                                "yllcorner", "cellsize", "NODATA_value"};

// The digits of v for the powers 10^k, k = top .. 0, from the first non-zero digit on
// (a value of 0 gives no digit at all).
std::string leading_digits(long long v, int top) {
  std::string digits;
  long long power = 1;
  for (int k = 0; k < top; ++k) power *= 10;
  for (; power >= 1; power /= 10) {
    const long long d = v / power - 10 * (v / (power * 10));
    if (digits.empty() && d == 0) continue;
    digits += static_cast<char>('0' + d);
  }
  return digits;
}

std::string integer_text(int v) {
  if (v < 0 || v > 99999) return std::to_string(v);  // outside the writer's digit rule
  return leading_digits(v, 4);
}

std::string real_text(double value) {
  const double whole = std::trunc(value);
  std::string digits;
  if (whole >= 0 && whole < 1e8) {
    digits = leading_digits(static_cast<long long>(whole), 7);
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);  // outside the writer's digit rule
    digits = buf;
  }
  return digits + "." + std::string(12, '0');
}

std::string nodata_text(int v) {
  const long long magnitude = v < 0 ? -static_cast<long long>(v) : v;
  if (magnitude > (v < 0 ? 9999999 : 99999999)) return std::to_string(v);
  std::string digits = leading_digits(magnitude, 7);
  digits.resize(8, ' ');
  if (v < 0) {  // the sign takes the first position; the eighth is lost
    digits.insert(digits.begin(), '-');
    digits.resize(8);
  }
  return digits;
}

std::string header_line(const char* label, const std::string& value_text) {
  std::string line(kLineLength, ' ');
  line.replace(0, std::string_view(label).size(), label);
  line.replace(kValueColumn, std::min(value_text.size(), line.size() - kValueColumn), value_text, 0,
               line.size() - kValueColumn);
  return line;
}

// Character-by-character parse of the value text from column 15. `end` is the last column
// (zero-based) of the value; it carries over from the previous line when a line has no
// blank after its value.
template <class Real>
class HeaderParser {
 public:
  int integer_value(const std::string& line) {
    find_end(line, false);
    return static_cast<int>(digit_sum<long long>(line, kValueColumn, end_));
  }

  int nodata_value(const std::string& line) {
    find_end(line, false);
    if (char_at(line, kValueColumn) == '-')
      return static_cast<int>(-digit_sum<long long>(line, kValueColumn + 1, end_));
    return static_cast<int>(digit_sum<long long>(line, kValueColumn, end_));
  }

  Real real_value(const std::string& line) {
    const bool has_point = find_end(line, true);
    Real value = digit_terms(line, kValueColumn, end_);
    if (!has_point) return value;
    // Each digit after the point adds digit * 10^-k, with 10^-k formed as 1 / 10^k.
    Real power = 1;
    for (std::size_t c = end_ + 2; c < kLineLength && char_at(line, c) != ' '; ++c) {
      power = power * Real(10);
      value = value + static_cast<Real>(char_at(line, c) - '0') * (Real(1) / power);
    }
    return value;
  }

 private:
  static char char_at(const std::string& line, std::size_t c) {
    return c < line.size() ? line[c] : ' ';
  }

  // Sets end_ to the last column of the value (before the point when `stop_at_point` and one
  // comes first); returns whether it stopped at a point.
  bool find_end(const std::string& line, bool stop_at_point) {
    for (std::size_t c = kValueColumn; c < kLineLength; ++c) {
      const char ch = char_at(line, c);
      if (stop_at_point && ch == '.') {
        end_ = c - 1;
        return true;
      }
      if (c + 1 < kLineLength && ch != ' ' && char_at(line, c + 1) == ' ') {
        end_ = c;
        return false;
      }
    }
    return false;
  }

  // Sum over columns first .. last of (c - '0') * 10^(last - column). Integer sums are held
  // to the 32-bit range, so that a long run of digits cannot overflow.
  template <class T>
  static T digit_sum(const std::string& line, std::size_t first, std::size_t last) {
    T value = 0;
    if (last + 1 <= first || last == static_cast<std::size_t>(-1)) return value;
    for (std::size_t c = first; c <= last; ++c) {
      value = value * T(10) + T(char_at(line, c) - '0');
      if constexpr (std::is_integral_v<T>) value = std::clamp<T>(value, -kIntLimit, kIntLimit);
    }
    return value;
  }
  static constexpr long long kIntLimit = 2147483647;

  // Sum over columns first .. last of the terms (c - '0') * 10^(last - column), each term
  // formed and added in the precision Real; zero digits add nothing.
  static Real digit_terms(const std::string& line, std::size_t first, std::size_t last) {
    Real value = 0;
    if (last + 1 <= first || last == static_cast<std::size_t>(-1)) return value;
    for (std::size_t c = first; c <= last; ++c) {
      const int d = char_at(line, c) - '0';
      if (d == 0) continue;
      Real power = 1;
      for (std::size_t k = c; k < last; ++k) power = power * Real(10);
      value = value + static_cast<Real>(d) * power;
    }
    return value;
  }

  std::size_t end_ = kValueColumn - 1;
};

template <class Real>
BasicRasterHeader<Real> parse_lines(const RasterHeaderLines& lines) {
  HeaderParser<Real> parser;
  BasicRasterHeader<Real> header;
  header.ncols = parser.integer_value(lines[0]);
  header.nrows = parser.integer_value(lines[1]);
  header.xllcorner = parser.real_value(lines[2]);
  header.yllcorner = parser.real_value(lines[3]);
  header.cellsize = parser.real_value(lines[4]);
  header.NODATA_value = parser.nodata_value(lines[5]);
  return header;
}

// A plain number: at most one sign, then digits with at most one decimal point among or
// after them. Anything else in a header value would be read digit by digit as character
// codes and give a value nobody wrote.
bool is_plain_number(std::string_view number) {
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.remove_prefix(1);
  bool digit_seen = false;
  bool point_seen = false;
  for (const char c : number) {
    if (c >= '0' && c <= '9') {
      digit_seen = true;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      return false;
    }
  }
  return digit_seen;
}

// The value of a header line as the reader takes it: from column 15, past any blanks, up
// to the next blank or column 80. What follows a blank is not read and not checked.
std::string_view value_text(const std::string& line) {
  if (line.size() <= kValueColumn) return {};
  const std::string_view columns =
      std::string_view(line).substr(kValueColumn, kLineLength - kValueColumn);
  const std::size_t first = columns.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t end = columns.find(' ', first);
  return columns.substr(first, end == std::string_view::npos ? end : end - first);
}

// Refuses header values that are not plain numbers, and a cell size of 0 or below, which
// would make every area and flow of the grid zero or negative.
template <class Real>
void check_header(int unit, const RasterHeaderLines& lines, const BasicRasterHeader<Real>& header) {
  const long first_record = record_number(unit) - 5;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (is_plain_number(value_text(lines[k]))) continue;
    throw FatalError(record_place(unit, first_record + static_cast<long>(k)) + ": " + kLabels[k] +
                     " must be a plain number, got " + quote_input(value_text(lines[k])));
  }
  if (header.cellsize > 0) return;
  throw FatalError(record_place(unit, first_record + 4) + ": cellsize must be above 0, got " +
                   quote_input(value_text(lines[4])));
}

RasterHeaderLines read_lines(int unit) {
  static const Layout kHeaderLine("(A80)");
  RasterHeaderLines lines;
  for (std::string& line : lines) {
    line.assign(kLineLength, ' ');
    read(unit, kHeaderLine, line);
  }
  return lines;
}

}  // namespace

RasterHeaderLines format_raster_header(const RasterHeader& header) {
  return {header_line(kLabels[0], integer_text(header.ncols)),
          header_line(kLabels[1], integer_text(header.nrows)),
          header_line(kLabels[2], real_text(header.xllcorner)),
          header_line(kLabels[3], real_text(header.yllcorner)),
          header_line(kLabels[4], real_text(header.cellsize)),
          header_line(kLabels[5], nodata_text(header.NODATA_value))};
}

RasterHeaderLines write_raster_header(int unit, const RasterHeader& header) {
  static const Layout kHeaderLine("(A80)");
  RasterHeaderLines lines = format_raster_header(header);
  for (const std::string& line : lines) write(unit, kHeaderLine, line);
  return lines;
}

RasterHeaderLines write_raster_header(int unit, const RasterHeader32& header) {
  return write_raster_header(unit, RasterHeader{header.ncols, header.nrows, header.xllcorner,
                                                header.yllcorner, header.cellsize,
                                                header.NODATA_value});
}

template <class Real>
BasicRasterHeader<Real> parse_raster_header(const RasterHeaderLines& lines) {
  return parse_lines<Real>(lines);
}

template <class Real>
BasicRasterHeader<Real> read_raster_header(int unit, RasterHeaderLines* lines) {
  const RasterHeaderLines read_back = read_lines(unit);
  if (lines != nullptr) *lines = read_back;
  const BasicRasterHeader<Real> header = parse_lines<Real>(read_back);
  check_header(unit, read_back, header);
  return header;
}

template RasterHeader parse_raster_header<double>(const RasterHeaderLines&);
template RasterHeader32 parse_raster_header<float>(const RasterHeaderLines&);
template RasterHeader read_raster_header<double>(int, RasterHeaderLines*);
template RasterHeader32 read_raster_header<float>(int, RasterHeaderLines*);

void write_raster(int unit, const RasterHeader& header, const Grid2<double>& cells) {
  const Layout kRasterRow = row_layout("({}F7.2)", header.ncols);
  write_raster_header(unit, header);
  for (int j = header.nrows; j >= 1; --j) write(unit, kRasterRow, cells.row(j, 1, header.ncols));
}

}  // namespace recordio
