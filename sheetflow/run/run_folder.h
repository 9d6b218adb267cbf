// One run per folder: the run holds an advisory lock on "sheetflow.lock" in its run directory
// from its start to its end. The kernel drops the lock when the process ends in any way, so a
// killed run never blocks the next one; a second run started while the first lives stops at
// once, before it opens or changes any file. The file stays empty and stays in place: removing
// it at the end would let a run that opened it just before lock a file no longer in the folder.
#pragma once

namespace sheetflow {

inline constexpr const char* kLockFileName = "sheetflow.lock";

class RunFolderLock {
 public:
  // Creates "sheetflow.lock" if needed and locks it; throws recordio::FatalError (exit
  // status 2) when another process holds it or it cannot be created.
  RunFolderLock();
  ~RunFolderLock();
  RunFolderLock(const RunFolderLock&) = delete;
  RunFolderLock& operator=(const RunFolderLock&) = delete;

  // For a run refused before it changed anything: removes the lock file again when this run
  // created it, and lets the lock go.
  void withdraw();

 private:
  int fd_ = -1;
  bool created_ = false;
};

}  // namespace sheetflow
