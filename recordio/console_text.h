// The console's Big5 texts shown on a UTF-8 terminal. The bytes the programs write stay Big5
// (files and redirected output are the contract); only what a terminal displays is converted.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace recordio {

// True when standard output is a terminal and the user's locale (LC_ALL, LC_CTYPE, LANG)
// uses UTF-8. The process's own locale is left as it is.
bool standard_output_is_utf8_terminal();

// A streaming Big5 to UTF-8 converter. A Big5 character split between two chunks is held
// back and completed by the next chunk; a byte that is not Big5 becomes U+FFFD.
class Big5ToUtf8 {
 public:
  Big5ToUtf8();
  ~Big5ToUtf8();
  Big5ToUtf8(const Big5ToUtf8&) = delete;
  Big5ToUtf8& operator=(const Big5ToUtf8&) = delete;

  std::string convert(std::string_view big5);

 private:
  iconv_t cd_;
  std::string held_;  // the first byte of a character the last chunk ended in
};

}  // namespace recordio
