// The simulators floodens has started. Each runs in a process group of its own, so that a
// Ctrl-C at the terminal reaches floodens alone, and floodens passes every stop on to all
// of its simulators (and anything they started) and waits for them: killing floodens never
// leaves a simulator writing into a folder that a later run will use.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <set>
#include <thread>

namespace floodens {

class ChildGroups {
 public:
  // Registers a started child's process group. Returns false when a stop has already been
  // asked for; the caller then stops the child itself.
  bool add(pid_t group);
  void remove(pid_t group);
  // Sends SIGTERM to every registered group (a simulator writes a checkpoint and stops at
  // the end of its step) and marks the stop, so that no further scenario is started.
  // `signal` is the one floodens received; safe to call more than once.
  void stop(int signal);
  bool stopping() const { return signal_.load() != 0; }
  // The signal that stopped the run, 0 when none did.
  int stop_signal() const { return signal_.load(); }

 private:
  std::mutex mutex_;
  std::set<pid_t> groups_;
  std::atomic<int> signal_{0};
};

// While it lives, SIGTERM, SIGINT and SIGHUP (the terminal gone) are blocked in the thread
// that made it and in every thread started afterwards, and taken by a thread of its own that
// stops `children`. Make it before the worker threads.
class StopSignals {
 public:
  explicit StopSignals(ChildGroups& children);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signals it takes.
  static sigset_t signal_set();

 private:
  ChildGroups& children_;
  sigset_t previous_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace floodens
