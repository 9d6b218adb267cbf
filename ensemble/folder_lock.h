// Who holds a scenario's run folder. A live simulator holds an advisory lock on
// <folder>/sheetflow.lock for its whole run (the kernel drops it when the process dies, so
// a killed run never blocks the next); a floodens process that runs the scenario holds a
// lock on the folder itself. A scenario is started only when neither is held.
#pragma once

#include <filesystem>
#include <string>

namespace floodens {

// The simulator's lock file in a run folder.
inline constexpr const char* kSimulatorLockFile = "sheetflow.lock";

// True when a live process holds the lock on <dir>/sheetflow.lock. A missing lock file or
// one that nobody holds is free. The lock is tried, never kept.
bool simulator_holds(const std::filesystem::path& dir);

// floodens's hold on a run folder for the time of one run: taken with try_take, released
// when the object goes. Not inherited by the simulator.
class FolderHold {
 public:
  FolderHold() = default;
  ~FolderHold();
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // False when another process holds the folder. Throws FatalError when the folder cannot be
  // opened.
  bool try_take(const std::filesystem::path& dir);

 private:
  int fd_ = -1;
};

// Whether the scenario in `dir` is held right now, and by whom: "" when free.
std::string folder_holder(const std::filesystem::path& dir);

}  // namespace floodens
