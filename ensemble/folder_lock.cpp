#include "ensemble/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "ensemble/file_write.h"
#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {

namespace fs = std::filesystem;

namespace {

// Tries an exclusive lock on the open file `fd`: false only when another process holds
// it. A file system without such locks (some network ones refuse them on files opened for
// reading) cannot tell, and counts as free: the simulator's own lock then decides.
bool lock_is_free(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return errno != EWOULDBLOCK;
  }
}

}  // namespace

bool simulator_holds(const fs::path& dir) {
  // Never created here: no lock file, no simulator. Opened for writing where allowed, as
  // network file systems want for an exclusive lock.
  const fs::path path = dir / kSimulatorLockFile;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool free = lock_is_free(fd);
  ::close(fd);
  return !free;
}

FolderHold::~FolderHold() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderHold::try_take(const fs::path& dir) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    throw recordio::FatalError("cannot open the run folder " + quoted_path(dir) + ": " +
                               system_reason(error));
  }
  if (lock_is_free(fd_)) return true;
  ::close(fd_);
  fd_ = -1;
  return false;
}

std::string folder_holder(const fs::path& dir) {
  if (simulator_holds(dir)) return "a running simulator holds the folder (sheetflow.lock)";
  FolderHold hold;
  if (!fs::is_directory(dir)) return "";
  if (!hold.try_take(dir)) return "another floodens is running this scenario";
  return "";
}

}  // namespace floodens
