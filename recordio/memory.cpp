/*
 * Works out how much memory the machine can still give and throws FatalError when a stated need
 * exceeds it. The kernel's estimate comes first, total physical memory only when that yields
 * nothing, and -1 stands for unknown, which lets the request pass. Nothing is reserved or cached,
 * so a check holds only for the moment of the call.
 */
#include "recordio/memory.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "recordio/recordio.h"

namespace recordio {

namespace {

// "MemAvailable:   12345678 kB" from /proc/meminfo, in bytes; -1 when there is no such line.
std::int64_t meminfo_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string label;
    std::int64_t kib = -1;
    // Extraction stops at white space, so the label keeps its colon; lines without a number in
    // second place are skipped too.
    if (!(fields >> label >> kib) || label != "MemAvailable:") continue;
    return kib * 1024;
  }
  return -1;
}

std::int64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return -1;
  // Widened before multiplying, so the product cannot overflow where long has 32 bits.
  return static_cast<std::int64_t>(pages) * page_size;
}

}  // namespace

std::int64_t available_memory_bytes() {
  const std::int64_t available = meminfo_available();
  // Zero is a real answer and is returned; only -1 falls through to the physical total.
  if (available >= 0) return available;
  return physical_memory();
}

std::string memory_text(std::int64_t bytes) {
  constexpr double kMiB = 1024.0 * 1024.0;
  constexpr double kGiB = 1024.0 * kMiB;
  char text[64];
  if (static_cast<double>(bytes) >= kGiB) {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / kGiB);
  } else {
    std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(bytes) / kMiB);
  }
  return text;
}

void require_memory(std::int64_t needed_bytes, const std::string& what) {
  const std::int64_t available = available_memory_bytes();
  // Nothing known about the machine: let the allocation itself decide.
  if (available < 0 || needed_bytes <= available) return;
  throw FatalError(what + " needs " + memory_text(needed_bytes) + " of memory, the machine has \"" +
                   memory_text(available) + "\" available");
}

}  // namespace recordio
