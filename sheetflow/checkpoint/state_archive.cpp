/*
 * Moves the state stream between memory and a checkpoint file. StateWriter hashes the bytes it is
 * given and gathers small pieces in a buffer; StateReader walks forward through bytes in memory
 * and checks lengths against what is left. Both sides must handle the same items in the same
 * order, which expect_tag verifies by name.
 */
#include "sheetflow/checkpoint/state_archive.h"

#include <unistd.h>

#include <cerrno>

#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace sheetflow {
namespace {

constexpr std::size_t kBufferSize = std::size_t{4} << 20;

}  // namespace

StateWriter::StateWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  buffer_.reserve(kBufferSize);
}

void StateWriter::write_out(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, p, size);
    if (written < 0 && errno == EINTR) continue;
    // A return of zero counts as a failure, or the loop could run forever.
    if (written <= 0) {
      throw recordio::FatalError("cannot write checkpoint " + recordio::quote_input(path_) +
                                 ": " + std::strerror(errno));
    }
    p += written;
    size -= static_cast<std::size_t>(written);
  }
}

void StateWriter::bytes(const void* data, std::size_t size) {
  hash_.add(data, size);
  // With 4,000,000 bytes held, 100,000 more fit under the 4,194,304; 200,000 would not, so the
  // buffer goes out first and the piece follows it, keeping the file in the order of the hash.
  if (buffer_.size() + size <= kBufferSize) {
    const char* p = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
    return;
  }
  // A large array goes straight from the model to the file.
  write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
  write_out(data, size);
}

void StateWriter::text(std::string_view s) {
  value(static_cast<std::uint32_t>(s.size()));
  bytes(s.data(), s.size());
}

// Must follow the last item: until then the tail of the stream may be only in the buffer.
void StateWriter::finish() {
  write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
}

StateReader::StateReader(const unsigned char* data, std::size_t size, std::string path)
    : data_(data), size_(size), path_(std::move(path)) {}

void StateReader::fail(const std::string& what) const {
  throw recordio::FatalError("checkpoint " + recordio::quote_input(path_) + " " + what);
}

void StateReader::bytes(void* out, std::size_t size) {
  if (size > size_ - position_) fail("ends inside its state: it is not a whole checkpoint");
  if (size == 0) return;  // an empty array may give a null pointer
  std::memcpy(out, data_ + position_, size);
  position_ += size;
}

std::string StateReader::text() {
  const auto size = value<std::uint32_t>();
  // Checked before the string is built, so a damaged length cannot ask for a huge allocation.
  check_count(size, 1);
  std::string s(reinterpret_cast<const char*>(data_ + position_), size);
  position_ += size;
  return s;
}

void StateReader::expect_tag(std::string_view name) {
  const std::size_t at = position_;
  const std::string found = text();
  if (found == name) return;
  fail("holds \"" + found + "\" at byte " + std::to_string(at) + " where this sheetflow expects \"" +
       std::string(name) + "\": it was written by another build of the program");
}

void StateReader::check_count(std::uint64_t count, std::size_t element_size) const {
  // Divides instead of multiplying, since count * element_size could wrap: with 40 bytes left and
  // elements of 8, a count of 5 passes and 6 is refused.
  if (element_size == 0 || count <= (size_ - position_) / element_size) return;
  fail("gives a length of " + std::to_string(count) + " that its bytes cannot hold");
}

}  // namespace sheetflow
