#include "ensemble/child_processes.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace floodens {

bool ChildGroups::add(pid_t group) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (stopping()) return false;
  groups_.insert(group);
  return true;
}

void ChildGroups::remove(pid_t group) {
  const std::lock_guard<std::mutex> lock(mutex_);
  groups_.erase(group);
}

void ChildGroups::stop(int signal) {
  const std::lock_guard<std::mutex> lock(mutex_);
  int expected = 0;
  signal_.compare_exchange_strong(expected, signal);
  // SIGTERM whatever floodens received: it is the signal on which the simulator saves its
  // state, and a simulator has no terminal of its own to lose.
  for (const pid_t group : groups_) ::kill(-group, SIGTERM);
}

sigset_t StopSignals::signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

StopSignals::StopSignals(ChildGroups& children) : children_(children) {
  const sigset_t set = signal_set();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
  thread_ = std::thread([this, set] {
    // Woken every tenth of a second to see whether the run is over.
    const timespec wait{0, 100'000'000};
    while (!done_.load()) {
      const int signal = sigtimedwait(&set, nullptr, &wait);
      if (signal > 0) children_.stop(signal);
    }
  });
}

StopSignals::~StopSignals() {
  done_.store(true);
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace floodens
