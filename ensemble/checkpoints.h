// The checkpoints a scenario's simulator leaves in <run folder>/checkpoint/, one file per
// checkpoint named step-NNNNNNNNNN.ckpt. floodens only looks at them (which is newest, and
// the simulated time it reached); the simulator checks a checkpoint when it restarts.
#pragma once

#include <filesystem>
#include <optional>

namespace floodens {

inline constexpr const char* kCheckpointFolder = "checkpoint";

struct Checkpoint {
  std::filesystem::path path;
  long long step = 0;        // the last step it holds
  double simulated_s = 0.0;  // simulated seconds at the end of that step
  // Bytes of standard output the run had written when the checkpoint was taken: a
  // continued run's standard output goes on from there. Unknown when not found.
  std::optional<long long> console_bytes;
};

// The checkpoint of the highest step whose header is that of a checkpoint file; nothing when
// there is none (no folder, only temporary or damaged files).
std::optional<Checkpoint> newest_checkpoint(const std::filesystem::path& dir);

}  // namespace floodens
