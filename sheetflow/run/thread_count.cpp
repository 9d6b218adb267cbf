/*
 * Settles the thread count of a run. The short form of thread_count gathers the environment text
 * and the core count and hands them to the long form, which makes the choice. Unusable environment
 * text costs only a warning and a fallback, while unusable option text comes back from
 * threads_option_error as a message for the caller.
 */
#include "sheetflow/run/thread_count.h"

#include <sched.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace sheetflow {
namespace {

// More threads than cores still give the same results, only slower: the threads take turns
// on the cores and wait for each other at every barrier.
void warn_if_more_than_cores(int threads, int cores) {
  // A core count of 0 means unknown, so there is nothing to compare with.
  if (cores > 0 && threads > cores) {
    std::cerr << "sheetflow: warning: " << threads << " threads asked for, more than the " << cores
              << (cores == 1 ? " core" : " cores") << " this process may run on\n";
  }
}

}  // namespace

int thread_count(const RunOptions& options, const char* env, int cores) {
  if (options.threads > 0) {
    warn_if_more_than_cores(options.threads, cores);
    return options.threads;
  }
  const int fallback = cores > 0 ? cores : 1;
  if (env == nullptr) return fallback;
  int value = 0;
  const char* end = env + std::strlen(env);
  const auto [stop, error] = std::from_chars(env, end, value);
  // Text must be used up to its end: "4x" parses as 4 but stops at the x, so it is refused.
  if (error != std::errc() || stop != end || value < 1) {
    std::cerr << "sheetflow: warning: " << kThreadsVariable << " is not a thread count, got \""
              << env << "\"; using " << fallback << " threads\n";
    return fallback;
  }
  warn_if_more_than_cores(value, cores);
  return value;
}

int thread_count(const RunOptions& options) {
  return thread_count(options, std::getenv(kThreadsVariable), available_cores());
}

int available_cores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // Pid 0 asks about the calling thread.
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

std::string threads_option_error(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // A minus sign parses, so "-1" is caught by the range test; "+4" fails because from_chars takes
  // no plus sign.
  if (text.empty() || error != std::errc() || stop != end || value < 0) {
    return "must be a whole number from 0 up (0: every core), got \"" + text + "\"";
  }
  return "";
}

}  // namespace sheetflow
