#include "recordio/console_text.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace recordio {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Code page 950 is Big5 with the common vendor additions; plain Big5 is the fallback.
iconv_t open_big5_converter() {
  iconv_t cd = iconv_open("UTF-8", "CP950");
  if (cd == kNoConverter) cd = iconv_open("UTF-8", "BIG5");
  if (cd == kNoConverter) throw std::runtime_error("iconv cannot convert Big5 to UTF-8");
  return cd;
}

}  // namespace

bool standard_output_is_utf8_terminal() {
  if (::isatty(STDOUT_FILENO) == 0) return false;
  // Ask the C library what the user's LC_CTYPE means, then put the program's locale back,
  // so that number formatting and character classes stay those of the "C" locale.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

Big5ToUtf8::Big5ToUtf8() : cd_(open_big5_converter()) {}

Big5ToUtf8::~Big5ToUtf8() { iconv_close(cd_); }

std::string Big5ToUtf8::convert(std::string_view big5) {
  std::string in = held_;
  in.append(big5);
  held_.clear();
  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char* src = in.data();
  std::size_t src_left = in.size();
  char buffer[4096];
  while (src_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t done = iconv(cd_, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // a lead byte at the end: wait for the rest of the character
      held_.assign(src, src_left);
      break;
    }
    out.append("\xef\xbf\xbd");  // EILSEQ: show the replacement character, skip the byte
    ++src;
    --src_left;
  }
  return out;
}

}  // namespace recordio
