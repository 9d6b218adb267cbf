// The Newton fit of C and Alpha: convergence on an exact variogram, the reference
// objectives of an acceptance run, and the divergence question.
#include "sheetflow/kriging/variogram_newton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "recordio/recordio.h"
#include "test_files.h"

namespace sheetflow {
namespace {

// Console input from a script; output compared with the CR of each line end removed.
class ScriptedConsole : public testing::Test {
 protected:
  flood_test::ConsoleCapture console;
};

struct Interval {
  int count;
  double mean_distance, data_variance;
};

VariogramIntervals make_intervals(const std::vector<Interval>& rows) {
  VariogramIntervals iv;
  const int nint = static_cast<int>(rows.size());
  iv.count.resize(1, nint);
  iv.mean_distance.resize(1, nint);
  iv.data_variance.resize(1, nint);
  for (int m = 1; m <= nint; ++m) {
    iv.count(m) = rows[m - 1].count;
    iv.mean_distance(m) = rows[m - 1].mean_distance;
    iv.data_variance(m) = rows[m - 1].data_variance;
  }
  return iv;
}

std::vector<std::string> lines_containing(const std::string& text, const std::string& what) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(what) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(EvaluateObjective, SumsOverTheIntervals) {
  // One interval: e = 1 - exp(-1), r = g - C e, q = g - 2 C h e (1 - e).
  const VariogramIntervals iv = make_intervals({{20, 2.0, 5.0}});
  const double e = 1.0 - std::exp(-0.5 * 2.0);
  const double r = 5.0 - 4.0 * e;
  const double q = 5.0 - 2.0 * 4.0 * 2.0 * e * (1.0 - e);
  const NewtonObjective obj = evaluate_objective(4.0, 0.5, iv);
  EXPECT_DOUBLE_EQ(obj.value, r * r);
  EXPECT_DOUBLE_EQ(obj.G[0], r * e);
  EXPECT_DOUBLE_EQ(obj.G[1], r * e * 2.0);
  EXPECT_DOUBLE_EQ(obj.M(1, 1), -e * e);
  EXPECT_DOUBLE_EQ(obj.M(1, 2), q);
  EXPECT_DOUBLE_EQ(obj.M(2, 1), -e * e * 2.0);
  EXPECT_DOUBLE_EQ(obj.M(2, 2), q * 2.0);
}

TEST(SolveNewtonStep, SolvesTheTwoByTwoSystem) {
  SquareMatrix M(1, 2, 1, 2);
  M(1, 1) = 1.0;
  M(1, 2) = 2.0;
  M(2, 1) = 3.0;
  M(2, 2) = 4.0;
  // M (1, -1) = (-1, -1)
  const std::array<double, 2> delta = solve_newton_step(M, {-1.0, -1.0});
  EXPECT_DOUBLE_EQ(delta[0], 1.0);
  EXPECT_DOUBLE_EQ(delta[1], -1.0);
}

using NewtonIteration = ScriptedConsole;

TEST_F(NewtonIteration, FindsTheParametersOfAnExactExponentialVariogram) {
  // Data variances lying on 50 (1 - exp(-0.3 h)): the objective vanishes at the answer.
  std::vector<Interval> rows;
  for (int m = 1; m <= 6; ++m) {
    const double h = 2.0 * m;
    rows.push_back({20, h, 50.0 * (1.0 - std::exp(-0.3 * h))});
  }
  console.script(std::string(40, '\n'));  // blank replies go on if asked
  const NewtonOutcome outcome = run_newton_iteration(make_intervals(rows), 0.25);
  ASSERT_TRUE(outcome.converged);
  EXPECT_NEAR(outcome.C, 50.0, 1e-4);
  EXPECT_NEAR(outcome.Alpha, 0.3, 1e-6);
  EXPECT_FALSE(lines_containing(console.text(), "Newton iteration no.=").empty());
}

const std::string kAcceptance = std::string(FLOOD_SOURCE_DIR) + "/tests/acceptance";

TEST_F(NewtonIteration, FailsAfterFortyIterationsWithTheReferenceObjectives) {
  // The intervals of acceptance case sheetflow-514, as its console lists them.
  const VariogramIntervals iv = make_intervals(
      {{22, 0.16154211852447500, 3353.5219000000011}, {23, 0.34571920546033857, 1694.9300478260870}});
  console.script("");
  const NewtonOutcome outcome = run_newton_iteration(iv, 0.05);
  EXPECT_FALSE(outcome.converged);
  const std::vector<std::string> got = lines_containing(console.text(), "Newton iteration no.=");
  std::vector<std::string> want =
      lines_containing(flood_test::read_file(kAcceptance + "/sheetflow-514/expected/console.txt"),
                       "Newton iteration no.=");
  ASSERT_GE(want.size(), 40u);
  want.resize(40);
  EXPECT_EQ(got, want);
}

// The intervals of acceptance case sheetflow-555, whose objective grows at iteration 2.
VariogramIntervals growing_objective_intervals() {
  return make_intervals({{26, 10.686835831595008, 272.50278076923075},
                         {26, 21.356561817754535, 1089.6293192307694},
                         {26, 32.844603348472148, 1416.9960615384616}});
}

TEST_F(NewtonIteration, OnlyALowerCaseNEndsADivergingIteration) {
  struct Case {
    const char* reply;
    bool ends_at_first_question;
  };
  const Case cases[] = {{"no\n", true}, {"n\n", true}, {"No\n", false}, {"NO\n", false},
                        {"yes\n", false}, {"\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Later questions, if any, are declined so that the iteration ends.
    std::string replies = c.reply;
    for (int i = 0; i < 40; ++i) replies += "n\n";
    console.script(replies);
    const NewtonOutcome outcome = run_newton_iteration(growing_objective_intervals(), 0.05);
    const std::string text = console.text();
    const auto iterations = lines_containing(text, "Newton iteration no.=");
    if (c.ends_at_first_question) {
      // The values before the last step: the starting ones.
      ASSERT_TRUE(outcome.converged);
      EXPECT_EQ(iterations.size(), 2u);
      EXPECT_EQ(outcome.Alpha, 0.05);
      EXPECT_NEAR(outcome.C, 749.329, 0.0005);
    } else {
      EXPECT_GT(iterations.size(), 2u);
    }
    EXPECT_NE(text.find(" The Newton method iteration may be diverging,\n"
                        "    Do you wish to continue (enter \"yes\" or \"no\")\n"),
              std::string::npos);
  }
}

TEST_F(NewtonIteration, EndOfInputAtTheQuestionEndsTheRun) {
  console.script("");
  try {
    run_newton_iteration(growing_objective_intervals(), 0.05);
    FAIL() << "expected a FatalError";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("Do you wish to continue"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace sheetflow
