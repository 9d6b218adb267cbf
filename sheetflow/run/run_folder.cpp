/*
 * Uses a non-blocking flock on one file as the mutual exclusion between runs in a folder. The
 * constructor either leaves fd_ holding the lock or throws; from then on withdraw or the
 * destructor lets it go by closing fd_.
 */
#include "sheetflow/run/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "recordio/recordio.h"

namespace sheetflow {
namespace {

std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

RunFolderLock::RunFolderLock() {
  fd_ = ::open(kLockFileName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  created_ = fd_ >= 0;
  // EEXIST means an earlier run left the file, so it is opened as it is and created_ stays false.
  if (fd_ < 0 && errno == EEXIST) fd_ = ::open(kLockFileName, O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    throw recordio::FatalError("cannot create \"" + std::string(kLockFileName) +
                               "\" in the run directory: " + reason(errno));
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
      throw recordio::FatalError(
          "another sheetflow run holds this run directory (\"" + std::string(kLockFileName) +
          "\" is locked): nothing was changed; wait until it ends or run in another directory");
    }
    throw recordio::FatalError("cannot lock \"" + std::string(kLockFileName) +
                               "\" in the run directory: " + reason(error));
  }
}

void RunFolderLock::withdraw() {
  if (fd_ < 0) return;
  // Unlinked while the lock is still held; a file that was already there is kept.
  if (created_) ::unlink(kLockFileName);
  ::close(fd_);
  fd_ = -1;
}

RunFolderLock::~RunFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace sheetflow
