/*
 * Redirects output names into one process-wide folder while an OutputFolder is alive. The
 * constructor sets the folder, output_file_name reads it on each call, and the destructor clears
 * it, after which names pass through unchanged.
 */
#include "recordio/output_folder.h"

#include <filesystem>
#include <system_error>

#include "recordio/errors.h"
#include "recordio/message_text.h"

namespace recordio {
namespace {

// The folder outputs go to; empty while no OutputFolder is alive.
std::string& folder_in_use() {
  static std::string folder;
  return folder;
}

}  // namespace

OutputFolder::OutputFolder(std::string folder) {
  std::error_code error;
  // With the error_code overload, a failed lookup also returns false and ends in the same
  // FatalError.
  if (!std::filesystem::is_directory(folder, error)) {
    throw FatalError("the output folder " + quote_input(folder) + " does not exist");
  }
  folder_in_use() = std::move(folder);
}

OutputFolder::~OutputFolder() { folder_in_use().clear(); }

std::string output_file_name(const std::string& name) {
  const std::string& folder = folder_in_use();
  if (folder.empty() || name.empty()) return name;
  const std::filesystem::path original(name);
  // Only the last path component is kept: a/x.dat and b/x.dat both become x.dat in the folder.
  const std::filesystem::path moved = std::filesystem::path(folder) / original.filename();
  std::error_code error;
  // A file already in the folder is never overwritten, so repeated calls keep what was written
  // there.
  if (std::filesystem::exists(original, error) && !std::filesystem::exists(moved, error)) {
    std::filesystem::copy_file(original, moved, error);
    if (error) {
      throw FatalError("cannot copy " + quote_input(name) + " into the output folder " +
                       quote_input(folder) + ": " + error.message());
    }
  }
  return moved.string();
}

}  // namespace recordio
