/*
 * Checks how the number of threads is settled: a positive option first, then the environment
 * value, then the cores the process may run on. thread_count() takes the environment text and the
 * core count as arguments, so the table can try any combination without touching the real
 * environment. Its warnings go to standard error, which the first test redirects into a string.
 * The affinity test changes the mask of the calling thread and has to put it back.
 */
#include "sheetflow/run/thread_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <iostream>
#include <sstream>
#include <vector>

namespace sheetflow {
namespace {

TEST(ThreadCount, OptionThenEnvironmentThenCores) {
  const std::string not_a_count = "sheetflow: warning: SHEETFLOW_THREADS is not a thread count, ";
  struct Case {
    const char* what;
    // 0 stands for an option that was not given.
    int option;
    const char* env;  // null: unset
    int cores;
    int expected;
    std::string warning;  // the line on standard error, empty for none
  };
  // A bad environment value is reported only when it is consulted; with an option set it passes
  // silently. A core count of 0 means unknown: it draws no warning about too many threads, and
  // without any request it gives one thread.
  const Case cases[] = {
      {"the option wins over the environment", 3, "2", 8, 3, ""},
      {"the option wins over a bad environment value", 1, "x", 8, 1, ""},
      {"the environment without the option", 0, "2", 8, 2, ""},
      {"as many threads as cores", 0, "4", 4, 4, ""},
      {"more threads than cores from the environment are kept, with a warning", 0, "16", 2, 16,
       "sheetflow: warning: 16 threads asked for, more than the 2 cores this process may run "
       "on\n"},
      {"more threads than cores from the option", 3, nullptr, 1, 3,
       "sheetflow: warning: 3 threads asked for, more than the 1 core this process may run on\n"},
      {"no core count known: no warning", 5, nullptr, 0, 5, ""},
      {"neither: every core", 0, nullptr, 4, 4, ""},
      {"no core count known: one thread", 0, nullptr, 0, 1, ""},
      {"zero threads asked", 0, "0", 4, 4, not_a_count + "got \"0\"; using 4 threads\n"},
      {"negative count", 0, "-2", 4, 4, not_a_count + "got \"-2\"; using 4 threads\n"},
      {"trailing text", 0, "2x", 4, 4, not_a_count + "got \"2x\"; using 4 threads\n"},
      {"empty value", 0, "", 4, 4, not_a_count + "got \"\"; using 4 threads\n"},
      {"too large for an int", 0, "99999999999", 4, 4,
       not_a_count + "got \"99999999999\"; using 4 threads\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::ostringstream err;
    std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
    RunOptions options;
    options.threads = t.option;
    const int got = thread_count(options, t.env, t.cores);
    // Restored before anything else is done, since `err` dies at the end of each pass and
    // std::cerr must not keep pointing at its buffer.
    std::cerr.rdbuf(saved);
    EXPECT_EQ(got, t.expected);
    EXPECT_EQ(err.str(), t.warning);
  }
}

// The cores the process may run on are those of its affinity mask, not the machine's: a
// process pinned to one or two CPUs (taskset, a cpuset, a batch scheduler) counts one or two,
// and the default thread count follows.
TEST(ThreadCount, DefaultFollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);
  }
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(available_cores(), static_cast<int>(allowed.size()));
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
    // On a machine or in a container with a single CPU only the first pass can run.
    if (count > allowed.size()) continue;
    SCOPED_TRACE(count);
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    // Only CPUs from the saved mask are used; a mask with no permitted CPU would be refused by the
    // system.
    for (std::size_t k = 0; k < count; ++k) CPU_SET(allowed[k], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    const int cores = available_cores();
    RunOptions options;
    const int threads = thread_count(options, nullptr, cores);
    // The mask goes back before the results are compared, so a failed comparison cannot leave
    // later tests pinned.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(cores, static_cast<int>(count));
    EXPECT_EQ(threads, static_cast<int>(count));
  }
}

// An empty result means the text is accepted. Unlike in the environment variable, 0 is valid here
// and asks for all cores. Text that is negative, fractional, empty or too large for an int gets
// the same message, quoting it as typed.
TEST(ThreadCount, ThreadsOptionTakesWholeNumbersFromZero) {
  const std::string refusal = "must be a whole number from 0 up (0: every core), got ";
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"0", ""},
      {"1", ""},
      {"64", ""},
      {"-1", refusal + "\"-1\""},
      {"-2147483648", refusal + "\"-2147483648\""},
      {"x", refusal + "\"x\""},
      {"1.5", refusal + "\"1.5\""},
      {"", refusal + "\"\""},
      {"99999999999", refusal + "\"99999999999\""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(threads_option_error(t.text), t.error);
  }
}

}  // namespace
}  // namespace sheetflow
