/*
 * Checks where thread_count takes its number from: a positive option first, then the environment
 * text, then the core count, with at least one thread. An environment value that is not a positive
 * int draws a warning on std::cerr and falls back to the cores.
 */
#include "sheetflow/run/thread_count.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace sheetflow {
namespace {

TEST(ThreadCount, OptionThenEnvironmentThenCores) {
  struct Case {
    const char* what;
    int option;
    const char* env;  // null: unset
    int cores;
    int expected;
    bool warns;
  };
  const Case cases[] = {
      {"the option wins over the environment", 3, "2", 8, 3, false},
      {"the option wins over a bad environment value", 1, "x", 8, 1, false},
      {"the environment without the option", 0, "2", 8, 2, false},
      {"more threads than cores are allowed", 0, "16", 2, 16, false},
      {"neither: every core", 0, nullptr, 4, 4, false},
      {"no core count known: one thread", 0, nullptr, 0, 1, false},
      {"zero threads asked", 0, "0", 4, 4, true},
      {"negative count", 0, "-2", 4, 4, true},
      {"trailing text", 0, "2x", 4, 4, true},
      {"empty value", 0, "", 4, 4, true},
      {"too large for an int", 0, "99999999999", 4, 4, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::ostringstream err;
    std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
    RunOptions options;
    options.threads = t.option;
    const int got = thread_count(options, t.env, t.cores);
    // std::cerr must get its own buffer back before err goes out of scope, or it would keep a
    // dangling pointer.
    std::cerr.rdbuf(saved);
    EXPECT_EQ(got, t.expected);
    // Moving on here also keeps a null env out of the string built below.
    if (!t.warns) {
      EXPECT_EQ(err.str(), "");
      continue;
    }
    EXPECT_EQ(err.str(), std::string("sheetflow: warning: SHEETFLOW_THREADS is not a thread count, "
                                     "got \"") +
                             t.env + "\"; using " + std::to_string(t.expected) + " threads\n");
  }
}

}  // namespace
}  // namespace sheetflow
