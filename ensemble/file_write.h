// Writing floodens's own files (status records, plan, job script, collected table) so that a
// failed write is never taken for a written file: every write and the final close are
// checked, and a failure names the file and the system's reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace floodens {

// The system's reason for `error`, starting lower-case as the suite's messages do
// ("no space left on device").
std::string system_reason(int error);

// Writes `bytes` to `path` (created or truncated) and closes it. Throws FatalError
// "cannot write "PATH": REASON" when any write or the close fails.
void write_file_checked(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` to "PATH.new" and renames it to `path`, so that a reader sees the old
// content or the new one, never a part.
void replace_file_checked(const std::filesystem::path& path, std::string_view bytes);

// A failed filesystem operation as one line: what was done, the paths, the reason.
std::string describe_filesystem_error(const std::filesystem::filesystem_error& error);

}  // namespace floodens
