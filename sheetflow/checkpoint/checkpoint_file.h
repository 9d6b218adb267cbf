// Checkpoint files: checkpoint/step-NNNNNNNNNN.ckpt in the run directory, one file per
// checkpoint, a fixed header followed by the state stream (run_state.h).
//
// Header, 64 bytes, little-endian:
//   0  8 bytes  magic "\x89SFCKPT\n"
//   8  u32      format version (kCheckpointFormatVersion)
//  12  u32      header size (64)
//  16  i64      the last step completed
//  24  f64      simulated seconds at its end
//  32  u64      bytes of state after the header
//  40  u64      hash of those bytes (stream_hash.h)
//  48  u64      zero
//  56  u64      hash of header bytes 0 .. 55
//
// A file is written under a hidden temporary name in the same folder, flushed to the disk and
// then renamed, so that a kill while writing leaves the last good checkpoint in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sheetflow/checkpoint/state_archive.h"

namespace sheetflow {

// Raised whenever what the state holds changes (run_state.cpp, or a struct saved as its
// bytes), so that a checkpoint of an older build is refused by its version instead of being
// read with another meaning.
inline constexpr std::uint32_t kCheckpointFormatVersion = 2;
inline constexpr const char* kCheckpointFolder = "checkpoint";

struct CheckpointHeader {
  std::int64_t step = 0;
  double simulated_s = 0.0;
  std::uint64_t state_bytes = 0;
  std::uint64_t state_hash = 0;
};

// "checkpoint/step-0000000120.ckpt"
std::string checkpoint_path(std::int64_t step);

// Writes the checkpoint of `step` whose state `write_state` streams, then removes all but the
// newest `keep` checkpoints of the folder. Returns the file's path and its size in bytes.
struct WrittenCheckpoint {
  std::string path;
  std::uint64_t bytes = 0;
};
WrittenCheckpoint write_checkpoint_file(std::int64_t step, double simulated_s,
                                        const std::function<void(StateWriter&)>& write_state,
                                        int keep = 2);

// A checkpoint file mapped into memory after its header and hash have been checked.
class VerifiedCheckpoint {
 public:
  // Refuses, with one line naming the file, a file that cannot be read, that is not a
  // checkpoint, that another format version wrote, that is shorter than its header says, or
  // whose bytes do not give its hash.
  explicit VerifiedCheckpoint(const std::string& path);
  ~VerifiedCheckpoint();
  VerifiedCheckpoint(const VerifiedCheckpoint&) = delete;
  VerifiedCheckpoint& operator=(const VerifiedCheckpoint&) = delete;

  const CheckpointHeader& header() const { return header_; }
  const std::string& path() const { return path_; }
  StateReader state() const;

 private:
  std::string path_;
  void* mapping_ = nullptr;
  std::size_t mapped_bytes_ = 0;
  CheckpointHeader header_;
};

// The checkpoint files of the folder, newest (highest step) first; none when there is no
// folder. Temporary files are not listed.
std::vector<std::string> list_checkpoints();

}  // namespace sheetflow
