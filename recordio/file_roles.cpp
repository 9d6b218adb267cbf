/*
 * Remembers which files a run has claimed as inputs or outputs, and throws FatalError when an
 * output would land on a file already in use. Names become identities that can be compared before
 * the file exists. The table behind these checks is shared by the whole process and takes claims
 * only between the construction and destruction of a FileRoleCheck. Claims made as files are
 * opened fill it, and the check of planned outputs and the list of inputs read it. The check of
 * distinct files compares just the two lists it is given, so it works without a live
 * FileRoleCheck.
 */
#include "recordio/file_roles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "recordio/errors.h"
#include "recordio/message_text.h"

namespace recordio {
namespace {

// What makes two names the same file: the normalised absolute path, and for a file that
// exists its device and inode (a link or another spelling of the path).
struct FileIdentity {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;

  bool same_file(const FileIdentity& other) const {
    if (path == other.path) return true;
    // Both must exist: device and inode stay 0 for a missing file, so without this test two
    // outputs not yet created would match each other.
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};

// "FOR080.DAT  " has its last non-blank at 9, so 10 characters are kept; a name of blanks alone
// gives an empty string.
std::string trim_trailing_blanks(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

FileIdentity identify(std::string_view name) {
  FileIdentity id;
  const std::string trimmed = trim_trailing_blanks(name);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(trimmed, error);
  // The normalising works on the text alone ("/run/a/../x.dat" becomes "/run/x.dat"), so it also
  // serves outputs that do not exist yet. If no absolute path can be formed, the name as given is
  // used.
  id.path = (error ? std::filesystem::path(trimmed) : absolute).lexically_normal().string();
  struct stat info {};
  // stat follows symbolic links, so a link gets the device and inode of its target.
  if (::stat(trimmed.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  }
  return id;
}

struct ClaimedFile {
  FileIdentity id;
  std::string description;  // "output file "x" on unit 33"
  bool output = false;
  int unit = 0;
  std::string name;  // as opened, trailing blanks removed
};

// The files of the run being checked; empty (and unused) when no check is alive.
struct RoleTable {
  int active = 0;
  std::vector<ClaimedFile> files;
};

RoleTable& role_table() {
  static RoleTable table;
  return table;
}

std::string describe_claim(int unit, std::string_view name, bool output) {
  return std::string(output ? "output" : "input") + " file " +
         quote_input(trim_trailing_blanks(name)) + " on unit " + std::to_string(unit);
}

}  // namespace

FileRoleCheck::FileRoleCheck() {
  RoleTable& table = role_table();
  // Checks may nest: only the outermost one empties the table and registers standard input.
  if (table.active++ != 0) return;
  table.files.clear();
  // Standard input redirected from a file (the console's answers, "gridprep < answers") is
  // an input too: no output may be opened over it.
  struct stat info {};
  // A terminal or a pipe is not a regular file and is not registered. The redirected file's name
  // is not known here, so device and inode identify it.
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    ClaimedFile in;
    in.id.exists = true;
    in.id.device = info.st_dev;
    in.id.inode = info.st_ino;
    in.description = "standard input";
    table.files.push_back(std::move(in));
  }
}

FileRoleCheck::~FileRoleCheck() {
  RoleTable& table = role_table();
  if (--table.active == 0) table.files.clear();
}

void claim_file_role(int unit, std::string_view name, bool output) {
  RoleTable& table = role_table();
  if (table.active == 0) return;
  const FileIdentity id = identify(name);
  const std::string description = describe_claim(unit, name, output);
  for (const ClaimedFile& claimed : table.files) {
    // An input read again, or an output reopened on the same unit, is the same role.
    if (!output && !claimed.output) continue;
    if (!claimed.id.same_file(id)) continue;
    // The description holds the unit and the name, so a reopening must repeat both to pass.
    if (output && claimed.output && claimed.description == description) continue;
    throw FatalError("the " + description + " is the same file as the " + claimed.description);
  }
  // Reached only when no claim clashes; a refused file is never added.
  table.files.push_back({id, description, output, unit, trim_trailing_blanks(name)});
}

std::vector<InputFileOpened> input_files_opened() {
  std::vector<InputFileOpened> inputs;
  for (const ClaimedFile& claimed : role_table().files) {
    if (claimed.output) continue;
    bool seen = false;
    // Compared by name, not by identity: a file opened under two spellings is listed twice, and a
    // repeated name keeps the unit of its first opening.
    for (const InputFileOpened& input : inputs) seen = seen || input.name == claimed.name;
    if (!seen) inputs.push_back({claimed.unit, claimed.name});
  }
  return inputs;
}

void check_planned_outputs(const std::vector<NamedFile>& outputs) {
  const RoleTable& table = role_table();
  if (table.active == 0) return;
  std::vector<FileIdentity> ids;
  ids.reserve(outputs.size());
  for (const NamedFile& output : outputs) {
    const FileIdentity id = identify(output.name);
    const std::string shown = output.role + " " + quote_input(trim_trailing_blanks(output.name));
    // Claims of both roles count here, since a planned output may replace neither an input nor an
    // earlier output. Nothing is added to the table.
    for (const ClaimedFile& claimed : table.files) {
      if (claimed.id.same_file(id)) {
        throw FatalError(shown + " is the same file as the " + claimed.description);
      }
    }
    for (std::size_t m = 0; m < ids.size(); ++m) {
      if (!ids[m].same_file(id)) continue;
      throw FatalError(shown + " is the same file as " + outputs[m].role + " " +
                       quote_input(trim_trailing_blanks(outputs[m].name)));
    }
    // Added after the comparison, so an output never meets itself, and ids[m] stays the identity
    // of outputs[m].
    ids.push_back(id);
  }
}

void check_distinct_files(const std::vector<NamedFile>& inputs,
                          const std::vector<NamedFile>& outputs) {
  std::vector<FileIdentity> output_ids;
  output_ids.reserve(outputs.size());
  for (const NamedFile& output : outputs) output_ids.push_back(identify(output.name));
  // Always throws, so the first clash found ends the check.
  const auto refuse = [](const NamedFile& output, const NamedFile& other) {
    throw FatalError(output.role + " " + quote_input(trim_trailing_blanks(output.name)) +
                     " is the same file as " + other.role + " " +
                     quote_input(trim_trailing_blanks(other.name)));
  };
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    for (const NamedFile& input : inputs) {
      if (output_ids[k].same_file(identify(input.name))) refuse(outputs[k], input);
    }
    // Stopping below k compares each pair once: for three outputs, 1 with 0, then 2 with 0 and 1.
    // Inputs are not compared with each other, so one file may be read in two roles.
    for (std::size_t m = 0; m < k; ++m) {
      if (output_ids[k].same_file(output_ids[m])) refuse(outputs[k], outputs[m]);
    }
  }
}

}  // namespace recordio
