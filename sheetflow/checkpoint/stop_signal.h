// SIGTERM and SIGINT caught while a run that takes checkpoints steps, so that the run can
// finish its step, write a checkpoint and stop instead of dying with nothing saved.
#pragma once

#include <csignal>

namespace sheetflow {

// While alive, SIGTERM and SIGINT only set a flag (the first one of either); the previous
// handlers come back when it ends.
class StopSignalWatch {
 public:
  StopSignalWatch();
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

  // The signal received since the watch began, or 0.
  int received() const;

 private:
  struct sigaction previous_term_ {};
  struct sigaction previous_int_ {};
};

// "SIGTERM", "SIGINT" or "signal N".
const char* signal_name(int signal);

}  // namespace sheetflow
