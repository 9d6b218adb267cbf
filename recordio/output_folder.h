// Sending a run's output files to a folder of their own: while an OutputFolder is alive,
// every file opened "new" or "unknown" is opened inside that folder under its own file name,
// so that a trial of the set-up leaves the outputs of earlier runs as they are. An output
// file that exists beside the inputs and not yet in the folder is copied in first, because
// "unknown" files are also read (a cache the run reads back and then rewrites).
#pragma once

#include <string>
#include <string_view>

namespace recordio {

class OutputFolder {
 public:
  // `folder` must exist; a FatalError names it otherwise.
  explicit OutputFolder(std::string folder);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
};

// The name an output file is opened under: `name` itself when no OutputFolder is alive.
// Called by open() for files opened "new" or "unknown".
std::string output_file_name(const std::string& name);

}  // namespace recordio
