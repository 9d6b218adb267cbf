// A small writer of JSON text: one object, members in the order written, strings escaped,
// lists of objects, numbers that JSON cannot hold (NaN, infinities) written as null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sheetflow {

class JsonWriter {
 public:
  void begin_object(std::string_view key = {});
  void end_object();
  // A list whose elements are objects, begun with begin_object() without a key.
  void begin_array(std::string_view key = {});
  void end_array();
  void member(std::string_view key, std::string_view text);
  void member(std::string_view key, const char* text) { member(key, std::string_view(text)); }
  void member(std::string_view key, double value);
  void member(std::string_view key, long value);
  void member(std::string_view key, int value) { member(key, static_cast<long>(value)); }
  void null_member(std::string_view key);
  void member(std::string_view key, const std::vector<std::string>& texts);
  // The text written so far, ended by a line end once the outer object is closed.
  const std::string& text() const { return text_; }

 private:
  void key(std::string_view name);
  void close(char closer);
  std::string text_;
  std::vector<bool> first_;  // per open object: no member written yet
};

// `text` as a JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

}  // namespace sheetflow
