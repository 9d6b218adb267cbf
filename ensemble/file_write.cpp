#include "ensemble/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {

namespace fs = std::filesystem;

std::string system_reason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

namespace {

[[noreturn]] void fail_write(const fs::path& path, int error) {
  throw recordio::FatalError("cannot write " + quoted_path(path.string()) + ": " +
                             system_reason(error));
}

}  // namespace

void write_file_checked(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail_write(path, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // a write that takes nothing without an error is a full device all the same
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      fail_write(path, error);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems (NFS among them) report a failed write only at the close.
  if (::close(fd) != 0) fail_write(path, errno);
}

void replace_file_checked(const fs::path& path, std::string_view bytes) {
  const fs::path temporary = path.string() + ".new";
  write_file_checked(temporary, bytes);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    throw recordio::FatalError("cannot rename " + quoted_path(temporary.string()) +
                               " to " + quoted_path(path.string()) + ": " +
                               system_reason(error));
  }
}

std::string describe_filesystem_error(const fs::filesystem_error& error) {
  // what() reads "filesystem error: cannot copy file: No such file or directory [a] [b]":
  // the operation is the part before the reason.
  std::string operation = error.what();
  const std::string prefix = "filesystem error: ";
  if (operation.starts_with(prefix)) operation.erase(0, prefix.size());
  const std::size_t colon = operation.find(": ");
  if (colon != std::string::npos) operation.erase(colon);
  std::string line = operation;
  if (!error.path1().empty()) line.append(" ").append(quoted_path(error.path1().string()));
  if (!error.path2().empty()) line.append(" to ").append(quoted_path(error.path2().string()));
  return line + ": " + system_reason(error.code().value());
}

}  // namespace floodens
