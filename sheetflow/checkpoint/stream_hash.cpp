/*
 * Cuts the incoming bytes into 32-byte blocks and holds back a remainder of up to 31 bytes for the
 * next call to complete. Each block gives one word to each lane. The final value folds lanes,
 * total length and held-back bytes into a local, so it can be taken midway and adding can go on.
 */
#include "sheetflow/checkpoint/stream_hash.h"

#include <cstring>

namespace sheetflow {
namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9ULL;

// r must lie in 1 .. 63, since a shift by 64 is undefined.
std::uint64_t rotate_left(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

std::uint64_t load_word(const unsigned char* p) {
  // Copied rather than cast, because the caller's bytes may not be aligned for a 64-bit read.
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// lane = rotl(lane + word * P2, 31) * P1
std::uint64_t mix_lane(std::uint64_t lane, std::uint64_t word) {
  return rotate_left(lane + word * kPrime2, 31) * kPrime1;
}

}  // namespace

void StreamHash::add_block(const unsigned char* block) {
  for (int k = 0; k < 4; ++k) lanes_[k] = mix_lane(lanes_[k], load_word(block + 8 * k));
}

void StreamHash::add(const void* data, std::size_t size) {
  if (size == 0) return;  // an empty array may give a null pointer
  const auto* p = static_cast<const unsigned char*>(data);
  total_ += size;
  if (pending_size_ > 0) {
    // With 20 bytes pending and 50 arriving, 12 complete the block, 32 are hashed straight from
    // the input and 6 become pending.
    const std::size_t take = size < 32 - pending_size_ ? size : 32 - pending_size_;
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    size -= take;
    // Still short of a block: going on would overwrite the pending bytes with the empty tail.
    if (pending_size_ < 32) return;
    add_block(pending_);
    pending_size_ = 0;
  }
  for (; size >= 32; p += 32, size -= 32) add_block(p);
  std::memcpy(pending_, p, size);
  pending_size_ = size;
}

std::uint64_t StreamHash::value() const {
  std::uint64_t h = rotate_left(lanes_[0], 1) + rotate_left(lanes_[1], 7) +
                    rotate_left(lanes_[2], 12) + rotate_left(lanes_[3], 18);
  for (int k = 0; k < 4; ++k) h = (h ^ mix_lane(0, lanes_[k])) * kPrime1 + kPrime3;
  h ^= total_;
  // The bytes short of a block, one at a time.
  for (std::size_t k = 0; k < pending_size_; ++k) h = rotate_left(h ^ (pending_[k] * kPrime3), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

std::uint64_t hash_bytes(const void* data, std::size_t size) {
  StreamHash hash;
  hash.add(data, size);
  return hash.value();
}

}  // namespace sheetflow
