// The memory a program may still take from the machine, and the refusal of a need above it,
// so that a model too large for the machine stops with a clear message before it allocates
// instead of being killed half way.
#pragma once

#include <cstdint>
#include <string>

namespace recordio {

// Bytes the machine can give a new allocation without swapping: "MemAvailable" of
// /proc/meminfo, or the physical memory when that line cannot be read.
std::int64_t available_memory_bytes();

// Bytes as a short text in mebibytes or gibibytes, for messages: "512 MiB", "4.2 GiB".
std::string memory_text(std::int64_t bytes);

// Throws FatalError "<what> needs <size> of memory, the machine has <size> available" when
// `needed_bytes` is above available_memory_bytes().
void require_memory(std::int64_t needed_bytes, const std::string& what);

}  // namespace recordio
