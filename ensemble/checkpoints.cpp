#include "ensemble/checkpoints.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace floodens {

namespace fs = std::filesystem;

namespace {

// The start of a checkpoint file's header (little-endian): 8 bytes of magic, u32 format
// version, u32 header size, i64 last step, f64 simulated seconds.
constexpr char kMagic[8] = {'\x89', 'S', 'F', 'C', 'K', 'P', 'T', '\n'};
constexpr std::size_t kHeaderStart = 32;

// After the 64-byte header the state opens with a few named members, each a u32 name length,
// the name and the value; "console_bytes" holds an i64.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kStateOpening = 256;

std::optional<long long> console_bytes(const unsigned char* state, std::size_t size) {
  static const std::string kTag = std::string("\x0d\0\0\0", 4) + "console_bytes";
  const std::string_view text(reinterpret_cast<const char*>(state), size);
  const std::size_t at = text.find(kTag);
  if (at == std::string_view::npos || at + kTag.size() + 8 > size) return std::nullopt;
  std::uint64_t value = 0;
  for (int b = 7; b >= 0; --b) value = value << 8 | state[at + kTag.size() + b];
  return static_cast<long long>(value);
}

std::optional<Checkpoint> read_header(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[kHeaderSize + kStateOpening] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got < kHeaderStart) return std::nullopt;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return std::nullopt;
  std::uint64_t step = 0;
  std::uint64_t time_bits = 0;
  for (int b = 7; b >= 0; --b) {
    step = step << 8 | bytes[16 + b];
    time_bits = time_bits << 8 | bytes[24 + b];
  }
  Checkpoint checkpoint;
  checkpoint.path = path;
  checkpoint.step = static_cast<long long>(step);
  std::memcpy(&checkpoint.simulated_s, &time_bits, sizeof time_bits);
  if (got > kHeaderSize) checkpoint.console_bytes = console_bytes(bytes + kHeaderSize, got - kHeaderSize);
  return checkpoint;
}

}  // namespace

std::optional<Checkpoint> newest_checkpoint(const fs::path& dir) {
  std::error_code error;
  fs::directory_iterator entries(dir / kCheckpointFolder, error);
  if (error) return std::nullopt;
  std::optional<Checkpoint> newest;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("step-") || !name.ends_with(".ckpt")) continue;
    const std::optional<Checkpoint> checkpoint = read_header(entry.path());
    if (!checkpoint) continue;
    if (!newest || checkpoint->step > newest->step) newest = checkpoint;
  }
  return newest;
}

}  // namespace floodens
