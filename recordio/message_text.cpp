/*
 * Builds the place and value parts of error messages as printable ASCII. The place functions
 * answer for the console first, otherwise look up the unit's file name and pass it through
 * show_name. That falls back to quote_input for names too long or unprintable.
 */
#include "recordio/message_text.h"

#include <cstdio>

#include "recordio/files.h"

namespace recordio {
namespace {

void append_escaped(std::string& out, unsigned char c) {
  switch (c) {
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '"':
      out += "\\\"";
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
    return;
  }
  // Backslash, x, two digits and the terminating null fill the five bytes; c must stay unsigned,
  // or a negative value would print more digits.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(c));
  out += hex;
}

}  // namespace

std::string quote_input(std::string_view text) {
  // The limit counts input bytes before escaping, so 80 escape characters still show in full, as
  // 320 characters of \x1b.
  const bool cut = text.size() > kQuotedInputLimit;
  const std::string_view shown = cut ? text.substr(0, kQuotedInputLimit) : text;
  std::string out = "\"";
  for (const char c : shown) append_escaped(out, static_cast<unsigned char>(c));
  out += cut ? "...\"" : "\"";
  if (cut) out += " (" + std::to_string(text.size()) + " characters)";
  return out;
}

std::string show_name(std::string_view name) {
  // Names read from (A20) records carry their padding.
  const std::size_t end = name.find_last_not_of(' ');
  // An all-blank name becomes empty and is returned without quotes.
  name = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
  if (name.size() > kQuotedInputLimit) return quote_input(name);
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and meet the first test; where
    // unsigned, the second.
    if (c < 0x20 || c >= 0x7f) return quote_input(name);
  }
  return std::string(name);
}

std::string record_place(std::string_view name, int unit, long record) {
  if (unit == kConsole) return "console record " + std::to_string(record);
  return show_name(name) + " (unit " + std::to_string(unit) + ") record " + std::to_string(record);
}

std::string unit_place(int unit) {
  if (unit == kConsole) return "console";
  return show_name(unit_name(unit)) + " (unit " + std::to_string(unit) + ")";
}

std::string record_place(int unit, long record) {
  return record_place(unit_name(unit), unit, record);
}

std::string record_place(int unit) { return record_place(unit, record_number(unit)); }

}  // namespace recordio
