/*
 * Picks the thread count; the one-argument overload gathers the environment value and core count,
 * and the other decides.
 */
#include "sheetflow/run/thread_count.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace sheetflow {

int thread_count(const RunOptions& options, const char* env, int cores) {
  if (options.threads > 0) return options.threads;
  // The library reports 0 cores when it cannot tell.
  const int fallback = cores > 0 ? cores : 1;
  if (env == nullptr) return fallback;
  int value = 0;
  const char* end = env + std::strlen(env);
  const auto [stop, error] = std::from_chars(env, end, value);
  // The whole text must parse: "8x", "+8", an empty value and an overflowing number all fall back.
  if (error != std::errc() || stop != end || value < 1) {
    std::cerr << "sheetflow: warning: " << kThreadsVariable << " is not a thread count, got \""
              << env << "\"; using " << fallback << " threads\n";
    return fallback;
  }
  return value;
}

int thread_count(const RunOptions& options) {
  return thread_count(options, std::getenv(kThreadsVariable),
                      static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace sheetflow
