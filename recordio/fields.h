// Conversion of single fields between record text and values: one function per descriptor
// and direction. Writers fill exactly `width` characters; readers take the field's text
// (already padded with blanks to its width).
#pragma once

#include <string>
#include <string_view>

namespace recordio {

// Iw: right-justified, minus sign when negative; asterisks when it does not fit.
void format_integer(char* out, int width, long long value);
// Fw.d: rounded as the C library's %.*f does; "0" before the point only when there is room.
void format_fixed(char* out, int width, int decimals, double value);
// Ew.d with scale factor k (kP): k digits before the point (k = 0: "0."), exponent E+dd,
// or +ddd without the letter when it needs three digits.
void format_exponent(char* out, int width, int decimals, int scale, double value);
// Aw: right-justified after blanks when w > length, else the leftmost w characters.
void format_text(char* out, int width, std::string_view text);

// Whether `value` is written in Fw.d (or Iw) as a number rather than as asterisks (NaN and
// the infinities count as not fitting), and the range that fits, "-999.9 to 9999.9" for
// F6.1, for messages that refuse a value an output could not hold.
bool fits_fixed(int width, int decimals, double value);
std::string fixed_range(int width, int decimals);
bool fits_integer(int width, long long value);
std::string integer_range(int width);

// Iw: blanks ignored, optional sign, digits. Returns false when the field is not an integer.
bool parse_integer_field(std::string_view field, int& value);

// Fw.d / Ew.d: blanks ignored, optional sign, digits with an optional point, optional
// exponent (E or D and an optionally signed integer); without a point the rightmost
// `decimals` digits are the fraction. Builds the number in `text` as strtod/strtof accept
// it; returns false when the field is not a number.
class RealText {
 public:
  bool parse(std::string_view field, int decimals, int scale);
  // NaN, Inf or Infinity (any case, optionally signed, blanks ignored), the texts the record
  // writer gives a value that is not finite. False for anything else.
  bool parse_non_finite(std::string_view field);
  double to_double() const;
  float to_float() const;

 private:
  char text_[128];  // NUL-terminated where strtod needs it
  std::size_t length_ = 0;
};

// Aw into a character variable of the variable's own length.
void assign_text_field(std::string_view field, std::string& value);

// A field's text for messages: blanks at both ends removed.
std::string trimmed(std::string_view field);

}  // namespace recordio
