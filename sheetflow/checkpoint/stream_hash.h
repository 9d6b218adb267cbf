// A 64-bit hash of a byte stream, fed in pieces of any size: the same bytes give the same
// value however they are cut. Four lanes of multiply-rotate over 8-byte words, so that
// hashing a checkpoint of a few hundred megabytes costs a small part of writing it; it
// detects damage, it is not a cryptographic signature.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sheetflow {

class StreamHash {
 public:
  void add(const void* data, std::size_t size);
  std::uint64_t value() const;
  std::uint64_t bytes() const { return total_; }

 private:
  void add_block(const unsigned char* block);

  std::uint64_t lanes_[4] = {0x9e3779b185ebca87ULL, 0xc2b2ae3d27d4eb4fULL,
                             0x165667b19e3779f9ULL, 0x85ebca77c2b2ae63ULL};
  unsigned char pending_[32] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

// The hash of `size` bytes at `data`.
std::uint64_t hash_bytes(const void* data, std::size_t size);

}  // namespace sheetflow
