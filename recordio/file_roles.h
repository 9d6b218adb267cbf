// The roles files take in one run: every file opened "old" is an input, every file opened
// "new" or "unknown" an output. While a run is being checked, opening a file as an output
// that the run has already opened as an input (or as another output), or as an input that
// it has opened as an output, ends the run before anything is written to it: a repeated or
// shifted name in a file list must not overwrite the user's data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recordio {

// Starts checking file roles for the lifetime of the object (one program run); the roles
// seen are forgotten when it ends.
class FileRoleCheck {
 public:
  FileRoleCheck();
  ~FileRoleCheck();
  FileRoleCheck(const FileRoleCheck&) = delete;
  FileRoleCheck& operator=(const FileRoleCheck&) = delete;
};

// Called by open() before a file is opened: refuses the clash described above. Does
// nothing when no FileRoleCheck is alive.
void claim_file_role(int unit, std::string_view name, bool output);

// The files opened as inputs while the current check is alive, in the order first opened:
// the unit and the name as opened (trailing blanks removed). Empty when no check is alive.
struct InputFileOpened {
  int unit = 0;
  std::string name;
};
std::vector<InputFileOpened> input_files_opened();

// A file that a run reads or writes, with the role it has in that run, for checks made
// before any file is opened.
struct NamedFile {
  std::string role;  // e.g. "the grid file", "output FOR080.DAT"
  std::string name;  // as the list gives it; trailing blanks are ignored
};

// Refuses, with one line naming both roles, an output that is the same file as an input or
// as another output: the same name after normalising the path, or the same existing file
// reached by another path (device and inode).
void check_distinct_files(const std::vector<NamedFile>& inputs,
                          const std::vector<NamedFile>& outputs);

// Refuses, before they are opened, outputs named in a list that are the same file as one
// the run has opened already or as each other. Does nothing when no FileRoleCheck is alive.
void check_planned_outputs(const std::vector<NamedFile>& outputs);

}  // namespace recordio
