/*
 * Parses the ensemble file line by line into an EnsembleFile, resolving its paths against the
 * folder that holds it, and checks for the required keys once all lines are read. A key given
 * twice keeps its last value.
 */
#include "ensemble/ensemble_file.h"

#include <fstream>

#include "ensemble/text_util.h"
#include "recordio/recordio.h"

namespace floodens {

namespace fs = std::filesystem;

EnsembleFile read_ensemble_file(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw recordio::FatalError("cannot open ensemble file " + quoted_path(path));
  EnsembleFile file;
  file.path = fs::absolute(path).lexically_normal();
  const fs::path folder = file.path.parent_path();
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so messages give the true line.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string where = shown_path(path) + " line " + std::to_string(line_number);
    // Only the first "=" separates, so a value may contain more of them.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
      throw recordio::FatalError(where + ": expected \"key = value\", got " + quoted_value(text));
    const std::string key = trim(text.substr(0, equals));
    const std::string value = trim(text.substr(equals + 1));
    // Joining the folder with an empty value would give the folder itself, which the final check
    // would accept as present.
    if (value.empty()) throw recordio::FatalError(where + ": empty value for " + quoted_value(key));
    if (key == "base") {
      // An absolute value replaces the folder when joined.
      file.base = (folder / value).lexically_normal();
    } else if (key == "table") {
      file.table = (folder / value).lexically_normal();
    } else if (key == "out") {
      file.out = (folder / value).lexically_normal();
    } else if (key == "crs") {
      file.crs = value;
    } else {
      throw recordio::FatalError(where + ": unknown key " + quoted_value(key));
    }
  }
  const std::pair<const char*, const fs::path*> required[] = {
      {"base", &file.base}, {"table", &file.table}, {"out", &file.out}};
  for (const auto& [key, value] : required) {
    if (value->empty())
      throw recordio::FatalError(shown_path(path) + ": no \"" + key + " = ...\" line");
  }
  return file;
}

}  // namespace floodens
