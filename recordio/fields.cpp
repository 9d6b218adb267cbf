// Field conversions for the fixed-column descriptors I, F, E and A.
#include "recordio/fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recordio {
namespace {

void fill_asterisks(char* out, int width) {
  std::memset(out, '*', static_cast<std::size_t>(width));
}

// Right-justifies `len` characters of `text` in `width` columns, or asterisks when too long.
void place_right(char* out, int width, const char* text, std::size_t len) {
  const auto w = static_cast<std::size_t>(width);
  if (len > w) {
    fill_asterisks(out, width);
    return;
  }
  std::memset(out, ' ', w - len);
  std::memcpy(out + (w - len), text, len);
}

// NaN and infinities as the reference compiler writes them, shortened to fit.
bool format_special(char* out, int width, double value) {
  if (std::isnan(value)) {
    place_right(out, width, "NaN", 3);
    return true;
  }
  if (!std::isinf(value)) return false;
  const bool negative = value < 0;
  const char* text = negative ? "-Infinity" : "Infinity";
  std::size_t len = std::strlen(text);
  if (len > static_cast<std::size_t>(width)) {
    text = negative ? "-Inf" : "Inf";
    len = std::strlen(text);
  }
  place_right(out, width, text, len);
  return true;
}

// Removes the optional zero before the decimal point ("0.50" -> ".50", "-0.50" -> "-.50").
std::size_t drop_leading_zero(char* text, std::size_t len) {
  const std::size_t zero = text[0] == '-' ? 1 : 0;
  if (len < zero + 2 || text[zero] != '0' || text[zero + 1] != '.') return len;
  std::memmove(text + zero, text + zero + 1, len - zero - 1);
  return len - 1;
}

// Appends the exponent part: E+dd, or +ddd when three digits are needed; false when the
// exponent has more than three digits.
bool append_exponent(char* text, std::size_t& len, int exponent) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return false;
  if (magnitude <= 99) text[len++] = 'E';
  text[len++] = exponent < 0 ? '-' : '+';
  if (magnitude > 99) text[len++] = static_cast<char>('0' + magnitude / 100);
  text[len++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[len++] = static_cast<char>('0' + magnitude % 10);
  return true;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |value| * 10^decimals rounded to an integer exactly as %.*f rounds (to nearest, an exact
// tie to even), without the general conversion: the product's rounding error is recovered
// with a fused multiply-add, so the decision uses the exact binary value. False when the
// value is out of this path's range.
bool round_scaled(double value, int decimals, std::uint64_t& rounded) {
  if (decimals > 15) return false;
  const double p = kPowersOfTen[decimals];
  const double a = std::fabs(value);
  if (!(a * p < 1e15)) return false;
  const double s = a * p;
  const double error = std::fma(a, p, -s);  // a * p == s + error exactly
  const double below = std::floor(s);
  const double above_half = (s - below - 0.5) + error;  // sign of (a * p - below - 1/2)
  auto r = static_cast<std::uint64_t>(below);
  if (above_half > 0 || (above_half == 0 && r % 2 == 1)) ++r;
  rounded = r;
  return true;
}

// The %.*f text of `value`; returns its length.
std::size_t fixed_text(char* buf, std::size_t size, int decimals, double value) {
  std::uint64_t r = 0;
  if (!round_scaled(value, decimals, r)) {
    const auto result = std::to_chars(buf, buf + size, value, std::chars_format::fixed, decimals);
    return static_cast<std::size_t>(result.ptr - buf);
  }
  char digits[24];
  std::size_t n = 0;
  for (int i = 0; i < decimals; ++i, r /= 10) digits[n++] = static_cast<char>('0' + r % 10);
  do {
    digits[n++] = static_cast<char>('0' + r % 10);
    r /= 10;
  } while (r != 0);
  std::size_t len = 0;
  if (std::signbit(value)) buf[len++] = '-';
  const auto integer_digits = n - static_cast<std::size_t>(decimals);
  for (std::size_t i = 0; i < integer_digits; ++i) buf[len++] = digits[n - 1 - i];
  if (decimals > 0) buf[len++] = '.';
  for (std::size_t i = integer_digits; i < n; ++i) buf[len++] = digits[n - 1 - i];
  return len;
}

}  // namespace

void format_integer(char* out, int width, long long value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  place_right(out, width, buf, static_cast<std::size_t>(result.ptr - buf));
}

void format_fixed(char* out, int width, int decimals, double value) {
  if (format_special(out, width, value)) return;
  char buf[400];
  if (!(std::fabs(value) < 1e300)) {
    fill_asterisks(out, width);
    return;
  }
  std::size_t len = fixed_text(buf, sizeof buf - 1, decimals, value);
  if (decimals == 0) buf[len++] = '.';
  if (len > static_cast<std::size_t>(width)) len = drop_leading_zero(buf, len);
  place_right(out, width, buf, len);
}

void format_exponent(char* out, int width, int decimals, int scale, double value) {
  if (format_special(out, width, value)) return;
  // Significant digits: d with no scale factor (0.ddd), d + 1 with a positive one.
  const int digits = scale > 0 ? decimals + 1 : (decimals > 0 ? decimals : 1);
  char sci[96];
  const auto result =
      std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, digits - 1);
  char* end = result.ptr;
  *end = '\0';  // for atoi below
  const char* e =
      static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(end - sci)));
  int exponent = std::atoi(e + 1);
  // The mantissa digits without sign and point.
  char mantissa[80];
  std::size_t n = 0;
  for (const char* p = sci; p < e; ++p)
    if (*p >= '0' && *p <= '9') mantissa[n++] = *p;
  const bool is_zero = value == 0.0;
  char text[128];
  std::size_t len = 0;
  if (std::signbit(value)) text[len++] = '-';
  if (scale > 0) {
    // k digits before the point, d - k + 1 after it.
    const int before = scale < digits ? scale : digits;
    for (int i = 0; i < before; ++i) text[len++] = mantissa[i];
    text[len++] = '.';
    for (int i = before; i < digits; ++i) text[len++] = mantissa[i];
    exponent = is_zero ? 0 : exponent - (scale - 1);
  } else {
    text[len++] = '0';
    text[len++] = '.';
    for (int i = 0; i < digits && decimals > 0; ++i) text[len++] = mantissa[i];
    exponent = is_zero ? 0 : exponent + 1;
  }
  if (!append_exponent(text, len, exponent)) {
    fill_asterisks(out, width);
    return;
  }
  if (len > static_cast<std::size_t>(width) && scale <= 0) len = drop_leading_zero(text, len);
  place_right(out, width, text, len);
}

void format_text(char* out, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  if (w > text.size()) {
    std::memset(out, ' ', w - text.size());
    std::memcpy(out + (w - text.size()), text.data(), text.size());
    return;
  }
  std::memcpy(out, text.data(), w);
}

bool fits_fixed(int width, int decimals, double value) {
  if (!std::isfinite(value)) return false;
  char field[400];
  if (width <= 0 || width > static_cast<int>(sizeof field)) return false;
  format_fixed(field, width, decimals, value);
  return field[0] != '*';
}

// The ranges are built by appending to one string: "text" + std::string&& makes GCC 12 warn of
// an overlapping copy that cannot happen (-Wrestrict), which stops a build with warnings as errors.
std::string fixed_range(int width, int decimals) {
  // n nines, or "0" where the field leaves no digit before the point.
  const auto digits = [](int n) {
    return n > 0 ? std::string(static_cast<std::size_t>(n), '9') : std::string("0");
  };
  std::string fraction;
  if (decimals > 0) fraction.append(1, '.').append(static_cast<std::size_t>(decimals), '9');
  std::string text(1, '-');
  text.append(digits(width - decimals - 2)).append(fraction);
  text.append(" to ").append(digits(width - decimals - 1)).append(fraction);
  return text;
}

bool fits_integer(int width, long long value) {
  char field[32];
  if (width <= 0 || width > static_cast<int>(sizeof field)) return false;
  format_integer(field, width, value);
  return field[0] != '*';
}

std::string integer_range(int width) {
  const auto nines = [](int n) { return static_cast<std::size_t>(n > 0 ? n : 0); };
  std::string text;
  if (width >= 2) {
    text.append(1, '-').append(nines(width - 1), '9');
  } else {
    text.append(1, '0');
  }
  return text.append(" to ").append(nines(width), '9');
}

bool parse_integer_field(std::string_view field, int& value) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < field.size() && field[i] == ' ') ++i;
  };
  skip_blanks();
  if (i == field.size()) {
    value = 0;
    return true;
  }
  bool negative = false;
  if (field[i] == '+' || field[i] == '-') {
    negative = field[i] == '-';
    ++i;
  }
  long long magnitude = 0;
  int digit_count = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
    ++digit_count;
  }
  if (digit_count == 0) return false;
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool RealText::parse(std::string_view field, int decimals, int scale) {
  if (field.find_first_not_of(' ') == std::string_view::npos) {
    std::memcpy(text_, "0", 2);
    length_ = 1;
    return true;
  }
  std::size_t len = 0;
  std::size_t i = 0;
  auto next = [&]() -> char {
    while (i < field.size() && field[i] == ' ') ++i;
    return i < field.size() ? field[i] : '\0';
  };
  char c = next();
  if (c == '+' || c == '-') {
    if (c == '-') text_[len++] = '-';
    ++i;
    c = next();
  }
  const std::size_t digits_start = len;
  bool seen_point = false;
  bool any_digit = false;
  long exponent = 0;  // power of ten applied to the digit string
  constexpr std::size_t kMaxDigits = 100;
  for (;; c = next()) {
    if (c >= '0' && c <= '9') {
      any_digit = true;
      ++i;
      if (len == digits_start && c == '0') {  // leading zeros carry no value
        if (seen_point) --exponent;
        continue;
      }
      if (len - digits_start < kMaxDigits) {
        text_[len++] = c;
        if (seen_point) --exponent;
      } else if (!seen_point) {
        ++exponent;
      }
      continue;
    }
    if (c == '.' && !seen_point) {
      seen_point = true;
      ++i;
      continue;
    }
    break;
  }
  // A sign or a point alone reads as zero, as the reference compiler has it.
  if (!any_digit) {
    if (c != '\0') return false;
    std::memcpy(text_, "0", 2);
    length_ = 1;
    return true;
  }
  bool has_exponent = false;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    c = next();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++i;
      c = next();
    }
    long value = 0;
    bool exponent_digit = false;
    while (c >= '0' && c <= '9') {
      exponent_digit = true;
      if (value < 100000) value = value * 10 + (c - '0');
      ++i;
      c = next();
    }
    if (!exponent_digit) return false;
    exponent += negative ? -value : value;
    has_exponent = true;
  }
  if (c != '\0') return false;
  if (!seen_point) exponent -= decimals;
  if (!has_exponent) exponent -= scale;
  if (len == digits_start) text_[len++] = '0';
  text_[len++] = 'e';
  const auto result = std::to_chars(text_ + len, text_ + sizeof text_ - 1, exponent);
  length_ = static_cast<std::size_t>(result.ptr - text_);
  text_[length_] = '\0';
  return true;
}

bool RealText::parse_non_finite(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::string_view text = field.substr(first, field.find_last_not_of(' ') - first + 1);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto is = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(text[k])) != word[k]) return false;
    return true;
  };
  const char* value = nullptr;
  if (is("nan")) value = "nan";
  if (is("inf") || is("infinity")) value = negative ? "-inf" : "inf";
  if (value == nullptr) return false;
  length_ = std::strlen(value);
  std::memcpy(text_, value, length_ + 1);
  return true;
}

// from_chars rounds correctly to the destination type; out of range gives infinity or 0.
double RealText::to_double() const {
  double value = 0;
  const auto result = std::from_chars(text_, text_ + length_, value);
  if (result.ec == std::errc::result_out_of_range) return std::strtod(text_, nullptr);
  return value;
}

float RealText::to_float() const {
  float value = 0;
  const auto result = std::from_chars(text_, text_ + length_, value);
  if (result.ec == std::errc::result_out_of_range) return std::strtof(text_, nullptr);
  return value;
}

void assign_text_field(std::string_view field, std::string& value) {
  const std::size_t length = value.size();
  if (field.size() >= length) {
    value.assign(field.substr(field.size() - length));
    return;
  }
  value.assign(field);
  value.resize(length, ' ');
}

std::string trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = field.find_last_not_of(' ');
  return std::string(field.substr(first, last - first + 1));
}

}  // namespace recordio
