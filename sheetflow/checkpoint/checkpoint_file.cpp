/*
 * Writes checkpoints so that a file under a final name is complete, and reads them back only after
 * checking them. A file is a 64-byte header followed by the state; the header holds the state's
 * size and hash, plus a hash of its own first 56 bytes. write_checkpoint_file builds a hidden
 * ".part" file, syncs it, renames it and then removes older checkpoints, which it finds through
 * list_checkpoints. VerifiedCheckpoint maps a file, runs every check in its constructor, and hands
 * out the state through state().
 */
#include "sheetflow/checkpoint/checkpoint_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "sheetflow/checkpoint/stream_hash.h"

namespace sheetflow {
namespace {

// Byte offsets: magic 0, version 8, header size 12, step 16, simulated_s 24, state_bytes 32,
// state_hash 40, zeros 48, header hash 56. The encoder and the VerifiedCheckpoint constructor both
// spell these out, so change them together.
constexpr std::size_t kHeaderSize = 64;
constexpr char kMagic[8] = {'\x89', 'S', 'F', 'C', 'K', 'P', 'T', '\n'};
constexpr const char* kPrefix = "step-";
constexpr const char* kSuffix = ".ckpt";

std::string quoted(const std::string& path) { return recordio::quote_input(path); }

// Reads errno, so call it directly after the system call that failed.
[[noreturn]] void fail_system(const std::string& what, const std::string& path) {
  throw recordio::FatalError("cannot " + what + " checkpoint " + quoted(path) + ": " +
                             std::strerror(errno));
}

// Copies the value's bytes as they lie in memory, in the machine's own byte order, and needs no
// alignment; get() is its counterpart.
void put(unsigned char* out, std::size_t at, const void* value, std::size_t size) {
  std::memcpy(out + at, value, size);
}
template <class T>
T get(const unsigned char* in, std::size_t at) {
  T v;
  std::memcpy(&v, in + at, sizeof v);
  return v;
}

void encode_header(unsigned char* out, const CheckpointHeader& h) {
  // Clears bytes 48 to 55 as well, which no field fills but the header hash covers.
  std::memset(out, 0, kHeaderSize);
  put(out, 0, kMagic, sizeof kMagic);
  const std::uint32_t version = kCheckpointFormatVersion;
  const std::uint32_t size = kHeaderSize;
  put(out, 8, &version, 4);
  put(out, 12, &size, 4);
  put(out, 16, &h.step, 8);
  put(out, 24, &h.simulated_s, 8);
  put(out, 32, &h.state_bytes, 8);
  put(out, 40, &h.state_hash, 8);
  // Has to come after all other fields, since it hashes bytes 0 to 55.
  const std::uint64_t header_hash = hash_bytes(out, 56);
  put(out, 56, &header_hash, 8);
}

// The step in a checkpoint's file name, or -1 for another name.
long long step_of_name(const std::string& name) {
  const std::size_t prefix = std::strlen(kPrefix);
  const std::size_t suffix = std::strlen(kSuffix);
  // The name must be longer than prefix and suffix together, leaving at least one digit.
  // "step-0000000120.ckpt" gives 120; a leftover ".step-0000000120.ckpt.part" gives -1 and so is
  // not listed.
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0) {
    return -1;
  }
  const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return -1;
  return std::stoll(digits);
}

// Syncing the folder makes the rename itself last through a crash, not just the file's contents.
// It is done as far as possible: a folder that cannot be opened is passed over.
void sync_folder() {
  const int fd = ::open(kCheckpointFolder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string checkpoint_path(std::int64_t step) {
  char name[64];
  // Pads the step to ten digits: step 120 gives "step-0000000120.ckpt" in the checkpoint folder.
  std::snprintf(name, sizeof name, "%s/%s%010lld%s", kCheckpointFolder, kPrefix,
                static_cast<long long>(step), kSuffix);
  return name;
}

WrittenCheckpoint write_checkpoint_file(std::int64_t step, double simulated_s,
                                        const std::function<void(StateWriter&)>& write_state,
                                        int keep) {
  const std::string path = checkpoint_path(step);
  // A folder that already exists is fine. mkdir makes one level only.
  if (::mkdir(kCheckpointFolder, 0777) != 0 && errno != EEXIST) fail_system("create the folder of", path);
  // The temporary file sits in the same folder, so the rename stays within one file system and
  // replaces the target in a single step.
  const std::string temporary =
      std::string(kCheckpointFolder) + "/." + path.substr(std::strlen(kCheckpointFolder) + 1) + ".part";
  // O_TRUNC empties a part file left behind by an interrupted write of the same step.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail_system("create", temporary);
  CheckpointHeader header{step, simulated_s, 0, 0};
  // Any exception in here, also one from write_state, closes and deletes the part file and is
  // passed on; the older checkpoints stay untouched.
  try {
    // The header is written last, over this placeholder, once the state's size and hash
    // are known.
    unsigned char placeholder[kHeaderSize] = {};
    StateWriter writer(fd, temporary);
    if (::write(fd, placeholder, kHeaderSize) != static_cast<ssize_t>(kHeaderSize)) {
      fail_system("write", temporary);
    }
    // The placeholder is already out, so the state starts at byte 64.
    write_state(writer);
    writer.finish();
    header.state_bytes = writer.size();
    header.state_hash = writer.hash();
    unsigned char bytes[kHeaderSize];
    encode_header(bytes, header);
    if (::pwrite(fd, bytes, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize)) {
      fail_system("write", temporary);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    if (::fsync(fd) != 0) fail_system("write", temporary);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) fail_system("write", temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail_system("rename", temporary);
  sync_folder();

  // Older checkpoints beyond the newest `keep` go, once the new one is safely in place.
  const std::vector<std::string> all = list_checkpoints();
  // The list runs from the newest step down, so with keep = 2 and steps 300, 200, 100 only index
  // 2, step 100, is deleted. A `keep` below 1 counts as 1.
  for (std::size_t k = static_cast<std::size_t>(std::max(keep, 1)); k < all.size(); ++k) {
    ::unlink(all[k].c_str());
  }
  return {path, kHeaderSize + header.state_bytes};
}

// An object exists only if every check passed. The order counts: magic and format first, then the
// header's hash, and only then are its fields used.
VerifiedCheckpoint::VerifiedCheckpoint(const std::string& path) : path_(path) {
  const auto refuse = [&](const std::string& why) {
    throw recordio::FatalError("checkpoint " + quoted(path) + " " + why);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    refuse(std::string("cannot be read: ") + (errno == ENOENT ? "no such file" : std::strerror(errno)));
  }
  struct stat info {};
  // Opening a folder read-only succeeds, so the type needs its own test.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    refuse("is not a file");
  }
  const auto file_bytes = static_cast<std::uint64_t>(info.st_size);
  // mmap refuses a length of zero. An empty file leaves mapping_ null and is turned down by the
  // size test below, before memcmp would touch the pointer.
  if (file_bytes > 0) {
    mapping_ = ::mmap(nullptr, static_cast<std::size_t>(file_bytes), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping_ == MAP_FAILED) {
      mapping_ = nullptr;
      ::close(fd);
      refuse(std::string("cannot be read: ") + std::strerror(errno));
    }
    mapped_bytes_ = static_cast<std::size_t>(file_bytes);
  }
  ::close(fd);
  // The destructor does not run when a constructor throws, so the handler below has to unmap the
  // file itself.
  try {
    const auto* bytes = static_cast<const unsigned char*>(mapping_);
    if (file_bytes < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
      refuse("is not a sheetflow checkpoint");
    }
    // Tested before the header hash, so a file of another format is reported as such and not as
    // damaged.
    const auto version = get<std::uint32_t>(bytes, 8);
    if (version != kCheckpointFormatVersion || get<std::uint32_t>(bytes, 12) != kHeaderSize) {
      refuse("was written in checkpoint format " + std::to_string(version) +
             ", this sheetflow reads format " + std::to_string(kCheckpointFormatVersion));
    }
    if (get<std::uint64_t>(bytes, 56) != hash_bytes(bytes, 56)) refuse("is damaged: its header does not match its hash");
    header_.step = get<std::int64_t>(bytes, 16);
    header_.simulated_s = get<double>(bytes, 24);
    header_.state_bytes = get<std::uint64_t>(bytes, 32);
    header_.state_hash = get<std::uint64_t>(bytes, 40);
    const std::uint64_t expected = kHeaderSize + header_.state_bytes;
    // Must precede the state hash, which reads state_bytes bytes from the mapping. A state of 1000
    // bytes needs a file of exactly 1064.
    if (header_.state_bytes > file_bytes || file_bytes != expected) {
      refuse("is truncated: it holds " + std::to_string(file_bytes) + " bytes of the " +
             std::to_string(expected) + " its header gives");
    }
    if (hash_bytes(bytes + kHeaderSize, header_.state_bytes) != header_.state_hash) {
      refuse("is damaged: its state does not match its hash");
    }
  } catch (...) {
    if (mapping_ != nullptr) ::munmap(mapping_, mapped_bytes_);
    mapping_ = nullptr;
    throw;
  }
}

VerifiedCheckpoint::~VerifiedCheckpoint() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapped_bytes_);
}

// Passes a pointer into the mapping, not a copy, so keep this object alive while the reader is in
// use.
StateReader VerifiedCheckpoint::state() const {
  return StateReader(static_cast<const unsigned char*>(mapping_) + kHeaderSize,
                     static_cast<std::size_t>(header_.state_bytes), path_);
}

std::vector<std::string> list_checkpoints() {
  std::vector<std::pair<long long, std::string>> found;
  std::error_code error;
  // With the error code passed in, a missing folder gives an empty loop and so an empty list, not
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kCheckpointFolder, error)) {
    const std::string name = entry.path().filename().string();
    const long long step = step_of_name(name);
    if (step >= 0) found.emplace_back(step, std::string(kCheckpointFolder) + "/" + name);
  }
  // Sorts by the number, newest first; by name, a step of more than ten digits would fall out of
  // order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> paths;
  for (auto& [step, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace sheetflow
