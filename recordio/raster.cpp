// ASCII raster headers, built and parsed character by character in their fixed layout,
// and the simulator's raster data records.
#include "recordio/raster.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

// Formats the suite cannot read as text: named by their first bytes, so that the user is told
// what the file is rather than shown binary bytes as a header value.
const char* binary_format(std::string_view first_line) {
  struct Magic {
    std::string_view bytes;
    const char* format;
  };
  static const Magic kMagics[] = {
      {std::string_view("II*\0", 4), "a GeoTIFF (TIFF) raster"},
      {std::string_view("MM\0*", 4), "a GeoTIFF (TIFF) raster"},
      {std::string_view("II+\0", 4), "a BigTIFF raster"},
      {std::string_view("MM\0+", 4), "a BigTIFF raster"},
      {"\x89PNG", "a PNG image"},
      {"\xff\xd8\xff", "a JPEG image"},
      {"GIF8", "a GIF image"},
      {"\x89HDF", "an HDF5 (or NetCDF-4) file"},
      {"CDF\x01", "a NetCDF file"},
      {"CDF\x02", "a NetCDF file"},
      {"PK\x03\x04", "a ZIP archive"},
      {"\x1f\x8b", "a gzip-compressed file"},
      {"SQLite format 3", "a GeoPackage (SQLite) file"},
  };
  for (const Magic& magic : kMagics) {
    if (first_line.substr(0, magic.bytes.size()) == magic.bytes) return magic.format;
  }
  if (first_line.find('\0') != std::string_view::npos) return "a binary file";
  return nullptr;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Case-insensitive equality, for the labels (other tools write "NCOLS" or "ncols").
bool same_label(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

// One header line split as the reader takes it: the label from column 1 to the first blank,
// then, past the blanks, the value up to the next blank. What follows is not read.
struct HeaderWords {
  std::string_view label;
  std::string_view value;
};

HeaderWords split_header_line(std::string_view line) {
  HeaderWords words;
  std::size_t p = 0;
  while (p < line.size() && !is_blank(line[p])) ++p;
  words.label = line.substr(0, p);
  while (p < line.size() && is_blank(line[p])) ++p;
  const std::size_t first = p;
  while (p < line.size() && !is_blank(line[p])) ++p;
  words.value = line.substr(first, p - first);
  return words;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// [sign] digits [. digits] or [sign] [digits] . digits: the digit rule reads it exactly.
bool is_decimal(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return all_digits(text);
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  return (whole.empty() || all_digits(whole)) && (fraction.empty() || all_digits(fraction));
}

// A decimal number with an exponent ("8.3333333333e-05", as some tools write a cell size in
// degrees): read by the C library's correctly rounded conversion.
template <class Real>
bool read_exponent_form(std::string_view text, Real& value) {
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos || !is_decimal(text.substr(0, e))) return false;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-'))
    exponent.remove_prefix(1);
  if (!all_digits(exponent)) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

// The header values as the six lines hold them, checked; a fault ends the run naming the
// record, what was expected and what was found. Each value goes through the digit rule of
// the suite's own layout (label in columns 1-14, value from column 15), so that a file the
// suite wrote reads exactly as that layout reads, wherever another tool put the value.
template <class Real>
BasicRasterHeader<Real> read_header_values(int unit, const RasterHeaderLines& lines) {
  const long first_record = record_number(unit) - 5;
  const auto fail = [&](std::size_t k, const std::string& what) {
    throw FatalError(record_place(unit, first_record + static_cast<long>(k)) + ": " + what);
  };
  RasterHeaderLines normalised;
  bool negative[6] = {};
  bool exponent_form[6] = {};
  Real exponent_value[6] = {};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const HeaderWords words = split_header_line(lines[k]);
    const std::string label = kLabels[k];
    if (!same_label(words.label, label)) {
      std::string hint;
      if (same_label(words.label, "xllcenter") || same_label(words.label, "yllcenter"))
        hint = "; the corner of the lower-left cell is wanted, its centre less half a cell";
      else if (same_label(words.label, "dx") || same_label(words.label, "dy"))
        hint = "; cells must be square (one cellsize)";
      else if (k == 5 && !words.label.empty() &&
               (is_decimal(words.label) || words.label.front() == '-'))
        hint = "; the header has no NODATA_value line: give one (gdal_translate -a_nodata -9999)";
      fail(k, "expected the label \"" + label + "\", found " + quote_input(words.label) + hint);
    }
    std::string_view value = words.value;
    const bool integer_line = k < 2 || k == 5;
    // The writer gives a count or no-data code of 0 no digit at all: that reads as 0.
    if (value.empty() && integer_line) value = "0";
    if (value.empty()) fail(k, label + " has no value");
    if (value.find(',') != std::string_view::npos) {
      fail(k, label + " " + quote_input(value) +
                  " holds a comma: the decimal separator is a point (\"12.5\", not \"12,5\")");
    }
    if (integer_line) {
      if (k == 5 && value.find('.') != std::string_view::npos) {
        // "-9999.0": a whole number written with a zero fraction.
        const std::string_view fraction = value.substr(value.find('.') + 1);
        if (fraction.find_first_not_of('0') == std::string_view::npos)
          value = value.substr(0, value.find('.'));
      }
      if (!value.empty() && value.front() == '+') value.remove_prefix(1);
      std::string_view digits = value;
      if (k == 5 && !digits.empty() && digits.front() == '-') digits.remove_prefix(1);
      if (!all_digits(digits)) {
        fail(k, label + " must be a whole number" + std::string(k < 2 ? " of 0 or more" : "") +
                    ", got " + quote_input(words.value) +
                    (k == 5 ? "; give the raster an integer no-data value "
                              "(gdal_translate -a_nodata -9999)"
                            : ""));
      }
      long long whole = 0;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), whole);
      if (result.ec != std::errc() || whole > 2147483647LL || whole < -2147483647LL) {
        fail(k, label + " " + quote_input(words.value) + " is outside the 32-bit integer range");
      }
    } else {
      if (read_exponent_form(value, exponent_value[k])) {
        exponent_form[k] = true;
        value = "0";
      } else if (!is_decimal(value)) {
        fail(k, label + " must be a number, got " + quote_input(words.value));
      }
      if (value.front() == '+' || value.front() == '-') {
        negative[k] = value.front() == '-';
        value.remove_prefix(1);
      }
    }
    if (value.size() > kLineLength - kValueColumn - 1) {
      fail(k, label + " " + quote_input(words.value) + " is too long for a header value");
    }
    normalised[k] = header_line(kLabels[k], std::string(value));
  }
  BasicRasterHeader<Real> header = parse_lines<Real>(normalised);
  Real* reals[6] = {nullptr, nullptr, &header.xllcorner, &header.yllcorner, &header.cellsize,
                    nullptr};
  for (std::size_t k = 2; k <= 4; ++k) {
    if (exponent_form[k]) *reals[k] = exponent_value[k];
    if (negative[k]) *reals[k] = -*reals[k];
  }
  // A cell size of 0 or below would make every area and flow of the grid zero or negative.
  if (!(header.cellsize > 0)) {
    fail(4, "cellsize must be above 0, got " + quote_input(split_header_line(lines[4]).value));
  }
  return header;
}

// A binary file or a byte-order mark is told by the first record, before the reader looks
// for five more records that such a file may not have.
void check_first_line(int unit, const std::string& line) {
  const auto fail = [&](const std::string& what) {
    throw FatalError(record_place(unit, record_number(unit)) + ": " + what);
  };
  if (const char* format = binary_format(line)) {
    fail("this is " + std::string(format) +
         ", not an ASCII raster: the suite reads Esri ASCII grids (a six-line text header, then "
         "the rows); convert it with gdal_translate -of AAIGrid in.tif out.asc");
  }
  if (line.rfind("\xef\xbb\xbf", 0) == 0) {
    fail("the file starts with a UTF-8 byte-order mark; save it as plain text without one");
  }
}

RasterHeaderLines read_lines(int unit) {
  static const Layout kHeaderLine("(A80)");
  RasterHeaderLines lines;
  for (std::string& line : lines) {
    line.assign(kLineLength, ' ');
    read(unit, kHeaderLine, line);
    if (&line == &lines[0]) check_first_line(unit, line);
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
  return read_header_values<Real>(unit, read_back);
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
