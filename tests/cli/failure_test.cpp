/*
 * Checks how a thrown object turns into an exit status and report text: 1 for a stop, 2 for a
 * FatalError, 3 for anything else. The first test hands exception pointers straight to
 * describe_failure and compares each field; the second lets a callable throw inside run_and_report
 * and looks at the returned status alone, which is 0 when nothing is thrown.
 */
#include "cli/failure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "recordio/recordio.h"

namespace {

template <class Error>
flood_cli::Failure failure_of(const Error& error) {
  // The template keeps the exact type of the argument inside the pointer, even for a plain int, so
  // no throw is needed here.
  return flood_cli::describe_failure("sheetflow", std::make_exception_ptr(error));
}

TEST(DescribeFailure, EachKindOfFailureHasItsLineAndExitStatus) {
  struct Case {
    const char* name;
    flood_cli::Failure failure;
    int exit_status;
    std::string line;
    std::string explanation;
  };
  const Case cases[] = {
      {"stop code with its explanation",
       failure_of(recordio::StopRun(3001, "output station 2 lies in cell I = 9, J = 1")), 1,
       "STOP 3001", "sheetflow: stop 3001: output station 2 lies in cell I = 9, J = 1"},
      {"stop code alone", failure_of(recordio::StopRun(2000)), 1, "STOP 2000", ""},
      {"input failure",
       failure_of(recordio::FatalError("cannot open \"x\" on unit 9: no such file")), 2,
       "sheetflow: error: cannot open \"x\" on unit 9: no such file", ""},
      {"internal error", failure_of(std::logic_error("index 7 outside 1 .. 6")), 3,
       "sheetflow: internal error: index 7 outside 1 .. 6", ""},
      {"something that is no exception", failure_of(42), 3,
       "sheetflow: internal error: unknown exception", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.failure.exit_status, c.exit_status);
    EXPECT_EQ(c.failure.line, c.line);
    EXPECT_EQ(c.failure.explanation, c.explanation);
  }
}

TEST(RunAndReport, ReturnsTheStatusOfWhatTheRunThrows) {
  EXPECT_EQ(flood_cli::run_and_report("gridprep", [] {}), 0);
  EXPECT_EQ(flood_cli::run_and_report("gridprep", [] { throw recordio::StopRun(3000); }), 1);
  EXPECT_EQ(flood_cli::run_and_report("gridprep", [] { throw recordio::FatalError("bad"); }), 2);
  EXPECT_EQ(flood_cli::run_and_report("gridprep", [] { throw std::runtime_error("bug"); }), 3);
}

}  // namespace
