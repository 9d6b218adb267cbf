/*
 * Builds indented JSON text in one growing string. The begin calls push a flag onto a stack and
 * the end calls pop it; the stack's depth sets the indentation and its top flag decides whether a
 * comma is due. Member names and text values pass through the same escaping. Every begin needs its
 * matching end, in nesting order.
 */
#include "sheetflow/run/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sheetflow {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2;
  else if (lead >= 0xe0 && lead <= 0xef)
    length = 3;
  else if (lead >= 0xf0 && lead <= 0xf4)
    length = 4;
  if (length == 0 || i + length > text.size()) return 0;
  // Each later byte must have the form 10xxxxxx, so a sequence broken by an ASCII character gives
  // 0.
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a byte from 0x80 up could otherwise be negative and pass the test for
    // control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = utf8_length(text, i); length != 0) {
      out.append(text.substr(i, length));
      // The loop's own increment takes the last byte of the sequence.
      i += length - 1;
    } else {
      // Only one byte is consumed, so the bytes e2 82 41 give two replacements and then the letter
      // A.
      out += "\\ufffd";
    }
  }
  out += '"';
  return out;
}

// With nothing open, no separator or name is written, so a name given to the outermost object is
// dropped.
void JsonWriter::key(std::string_view name) {
  if (first_.empty()) return;
  if (!first_.back()) text_ += ',';
  first_.back() = false;
  text_ += "\n";
  text_.append(2 * first_.size(), ' ');
  if (!name.empty()) text_ += json_string(name) + ": ";
}

void JsonWriter::begin_object(std::string_view name) {
  key(name);
  text_ += '{';
  first_.push_back(true);
}

void JsonWriter::end_object() { close('}'); }

void JsonWriter::begin_array(std::string_view name) {
  key(name);
  text_ += '[';
  first_.push_back(true);
}

void JsonWriter::end_array() { close(']'); }

void JsonWriter::close(char closer) {
  const bool empty = first_.back();
  // Popped before indenting, so that the closer lines up with the line that opened it; an empty
  // object stays {}.
  first_.pop_back();
  if (!empty) {
    text_ += "\n";
    text_.append(2 * first_.size(), ' ');
  }
  text_ += closer;
  if (first_.empty()) text_ += '\n';
}

void JsonWriter::member(std::string_view name, std::string_view text) {
  key(name);
  text_ += json_string(text);
}

void JsonWriter::member(std::string_view name, double value) {
  key(name);
  if (!std::isfinite(value)) {
    text_ += "null";
    return;
  }
  // The shortest of 15, 16 or 17 significant digits that reads back as the same double.
  char number[40];
  // 0.1 stops at 15 digits, while 0.1 + 0.2 needs 17: 0.30000000000000004.
  for (const int digits : {15, 16, 17}) {
    std::snprintf(number, sizeof number, "%.*g", digits, value);
    if (std::strtod(number, nullptr) == value) break;
  }
  text_ += number;
}

void JsonWriter::member(std::string_view name, long value) {
  key(name);
  text_ += std::to_string(value);
}

void JsonWriter::null_member(std::string_view name) {
  key(name);
  text_ += "null";
}

// The list stays on one line and pushes no flag, so its commas are placed here.
void JsonWriter::member(std::string_view name, const std::vector<std::string>& texts) {
  key(name);
  text_ += '[';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) text_ += ", ";
    text_ += json_string(texts[k]);
  }
  text_ += ']';
}

}  // namespace sheetflow
