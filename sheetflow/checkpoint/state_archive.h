// The byte stream of a checkpoint: values in the machine's own byte order, each model member
// under its name, so that a stream that does not hold what the loader expects is refused at
// the first member that differs instead of filling arrays with the wrong values.
//
// StateWriter streams to a file descriptor and hashes what it writes; StateReader reads a
// stream held in memory (a mapped file whose hash has been checked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sheetflow/checkpoint/stream_hash.h"

namespace sheetflow {

class StateWriter {
 public:
  // Writes to `fd`, the open file `path` (named in messages).
  StateWriter(int fd, std::string path);
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  void bytes(const void* data, std::size_t size);
  template <class T>
  void value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  void text(std::string_view s);
  // The name of the member that follows.
  void tag(std::string_view name) { text(name); }
  // Writes out what is buffered; the hash and size then cover every byte.
  void finish();

  std::uint64_t hash() const { return hash_.value(); }
  std::uint64_t size() const { return hash_.bytes(); }

 private:
  void write_out(const void* data, std::size_t size);

  int fd_;
  std::string path_;
  std::vector<char> buffer_;
  StreamHash hash_;
};

class StateReader {
 public:
  StateReader(const unsigned char* data, std::size_t size, std::string path);

  void bytes(void* out, std::size_t size);
  template <class T>
  T value() {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    bytes(&v, sizeof v);
    return v;
  }
  std::string text();
  // Refuses the stream unless the next member is `name`.
  void expect_tag(std::string_view name);
  // Refuses an array length that the bytes left cannot hold (a stream that lies about its
  // sizes must not make the loader allocate without bound).
  void check_count(std::uint64_t count, std::size_t element_size) const;
  bool at_end() const { return position_ == size_; }
  const std::string& path() const { return path_; }
  // Refuses the stream: "checkpoint "<path>" <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::string path_;
};

}  // namespace sheetflow
