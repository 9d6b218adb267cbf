#include "sheetflow/checkpoint/stream_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace sheetflow {
namespace {

std::vector<unsigned char> sample_bytes(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 16);
  }
  return bytes;
}

// A checkpoint is hashed as it is written, in pieces of every size, and again in one piece
// when it is read: the value must not depend on the cut.
TEST(StreamHash, SameValueHoweverTheBytesAreCut) {
  const std::vector<unsigned char> bytes = sample_bytes(1000);
  const std::uint64_t whole = hash_bytes(bytes.data(), bytes.size());
  for (const std::size_t piece : {1, 3, 7, 31, 32, 33, 100, 999}) {
    StreamHash hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      hash.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    EXPECT_EQ(hash.value(), whole) << "pieces of " << piece;
  }
}

// One changed bit anywhere, or one byte more or less, gives another value.
TEST(StreamHash, ChangesWithEveryBitAndLength) {
  std::vector<unsigned char> bytes = sample_bytes(77);
  std::set<std::uint64_t> seen = {hash_bytes(bytes.data(), bytes.size())};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      bytes[at] ^= static_cast<unsigned char>(1 << bit);
      EXPECT_TRUE(seen.insert(hash_bytes(bytes.data(), bytes.size())).second)
          << "byte " << at << " bit " << bit;
      bytes[at] ^= static_cast<unsigned char>(1 << bit);
    }
  }
  EXPECT_TRUE(seen.insert(hash_bytes(bytes.data(), bytes.size() - 1)).second);
  const std::vector<unsigned char> zeros(64, 0);
  EXPECT_NE(hash_bytes(zeros.data(), 63), hash_bytes(zeros.data(), 64));
  EXPECT_NE(hash_bytes(zeros.data(), 32), hash_bytes(zeros.data(), 0));
}

}  // namespace
}  // namespace sheetflow
