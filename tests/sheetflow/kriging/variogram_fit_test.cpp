// The variogram fit: pair sort, intervals, paged listing, and the whole fit with its
// console transcript against a reference run.
#include "sheetflow/kriging/variogram_fit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "recordio/recordio.h"
#include "test_files.h"

namespace sheetflow {
namespace {

using flood_test::read_file;

// Console input from a script; output compared with the CR of each line end removed.
class ScriptedConsole : public testing::Test {
 protected:
  flood_test::ConsoleCapture console;
};

// Copies 0-based lists into the 1-based arrays. The length of distance alone sets the pair count
// P, so squares must hold at least as many values.
GaugePairs make_pairs(const std::vector<double>& distance, const std::vector<double>& squares) {
  GaugePairs pairs;
  const int P = static_cast<int>(distance.size());
  pairs.distance.resize(1, P);
  pairs.squared_difference.resize(1, P);
  for (int k = 1; k <= P; ++k) {
    pairs.distance(k) = distance[k - 1];
    pairs.squared_difference(k) = squares[k - 1];
  }
  return pairs;
}

// The search resumes one character after each hit, not after the whole match, so overlapping
// matches would count separately. The texts searched for in these tests cannot overlap themselves.
int count_occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

using SortPairs = ScriptedConsole;

// The order among equal distances is part of the expected result, so a stable library sort in
// place of this one would fail here although its distances were in order. The console has to count
// down from the number of pairs to 1, one line for each pass.
TEST_F(SortPairs, EqualDistancesEndInReverseOrderAndEachPassIsShown) {
  console.script("");
  GaugePairs pairs = make_pairs({2, 1, 2, 3, 2}, {10, 20, 30, 40, 50});
  sort_pairs_by_distance(pairs);
  const double distances[] = {1, 2, 2, 2, 3};
  // Pairs 1, 3 and 5 share distance 2 and come out as 5, 3, 1.
  const double squares[] = {20, 50, 30, 10, 40};
  // The sort moves values without computing new ones, so exact comparison is right. Checking the
  // squares too shows that each one travelled with its distance.
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pairs.distance(k), distances[k - 1]);
    EXPECT_EQ(pairs.squared_difference(k), squares[k - 1]);
  }
  EXPECT_EQ(console.text(),
            "           5\n           4\n           3\n           2\n           1\n");
}

TEST_F(SortPairs, AlreadySortedInputIsUnchanged) {
  console.script("");
  GaugePairs pairs = make_pairs({0.5, 1.5, 2.5, 7.0}, {1, 2, 3, 4});
  sort_pairs_by_distance(pairs);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(pairs.squared_difference(k), k);
  // Four lines for four pairs: input that is already in order does not cut the passes short.
  EXPECT_EQ(count_occurrences(console.text(), "\n"), 4);
}

using GroupIntervals = ScriptedConsole;

// Ten gauges make 10 * 9 / 2 = 45 pairs. The expected split is 45 / 20 = 2 intervals with 45 / 2 =
// 22 pairs in the first; the pair lost by truncation goes to the last, which gets 23.
TEST_F(GroupIntervals, TenGaugesGiveTwoIntervalsTheLastTakingTheRest) {
  console.script("");
  std::vector<double> d, sq;
  for (int k = 1; k <= 45; ++k) {
    d.push_back(k);
    sq.push_back(2.0 * k);
  }
  const VariogramIntervals iv = group_pairs_into_intervals(make_pairs(d, sq));
  ASSERT_EQ(iv.nint(), 2);
  EXPECT_EQ(iv.count(1), 22);
  EXPECT_EQ(iv.count(2), 23);
  // Distances 1 to 22 average 11.5 and 23 to 45 average 34. The squares were set to twice the
  // distance, so their plain means are 23 and 68.
  EXPECT_EQ(iv.mean_distance(1), 11.5);
  EXPECT_EQ(iv.data_variance(1), 23.0);
  EXPECT_EQ(iv.mean_distance(2), 34.0);
  EXPECT_EQ(iv.data_variance(2), 68.0);
  // Each line shows the variance first, then the mean distance, then the pair count.
  EXPECT_EQ(console.text(),
            "  2.3000000E+01  1.1500000E+01   22\n"
            "  6.8000000E+01  3.4000000E+01   23\n");
}

TEST_F(GroupIntervals, IntervalCountFollowsThePairCount) {
  struct Case {
    int P, nint, first_count, last_count;
  };
  // The counts fit P / 20 intervals held between 1 and 100, with P / nint pairs in the first. For
  // 4950 pairs, 247 is cut to 100, 4950 / 100 gives 49, and the last interval keeps 4950 - 99 * 49
  // = 99.
  const Case cases[] = {
      {1, 1, 1, 1},          // two gauges: one pair, one interval
      {3, 1, 3, 3},          // fewer than 20 pairs
      {39, 1, 39, 39},       // fewer than 40 pairs
      {40, 2, 20, 20},
      {4950, 100, 49, 99},   // 100 gauges: capped at 100 intervals of 49
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "P = " << c.P);
    console.script("");
    std::vector<double> d(static_cast<std::size_t>(c.P), 1.0), sq(d);
    const VariogramIntervals iv = group_pairs_into_intervals(make_pairs(d, sq));
    ASSERT_EQ(iv.nint(), c.nint);
    EXPECT_EQ(iv.count(1), c.first_count);
    EXPECT_EQ(iv.count(c.nint), c.last_count);
  }
}

using ListIntervals = ScriptedConsole;

VariogramIntervals uniform_intervals(int nint) {
  VariogramIntervals iv;
  iv.count.resize(1, nint, 20);
  iv.mean_distance.resize(1, nint, 1.0);
  iv.data_variance.resize(1, nint, 2.0);
  return iv;
}

TEST_F(ListIntervals, PausesAfterEveryFullPageWhenMoreFollow) {
  struct Case {
    int nint, pauses;
  };
  // A page holds 23 intervals and the expected pauses are (nint - 1) / 23. With 46 intervals
  // nothing follows the second full page, so 45 / 23 = 1; one more interval makes it 46 / 23 = 2.
  const Case cases[] = {{23, 0}, {24, 1}, {46, 1}, {47, 2}, {100, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "nint = " << c.nint);
    // One empty line answers each pause. Too few would end the run with an error, but surplus
    // replies would go unnoticed, which is why the prompts are counted as well.
    console.script(std::string(static_cast<std::size_t>(c.pauses), '\n'));
    list_intervals(uniform_intervals(c.nint));
    const std::string text = console.text();
    EXPECT_EQ(count_occurrences(text, "   Hit <return> to continue.\n"), c.pauses);
    // Two heading lines, one line for each interval and one for each pause.
    EXPECT_EQ(count_occurrences(text, "\n"), 2 + c.nint + c.pauses);
    EXPECT_EQ(text.substr(0, 3), "  \n");
  }
}

TEST_F(ListIntervals, EndOfInputAtAPauseEndsTheRun) {
  console.script("\n\n\n");  // one reply short for 100 intervals
  try {
    list_intervals(uniform_intervals(100));
    FAIL() << "expected a FatalError";
  } catch (const recordio::FatalError& error) {
    // The message has to quote the prompt that got no answer, which shows where the input ran out.
    EXPECT_NE(std::string(error.what()).find("Hit <return>"), std::string::npos) << error.what();
  }
}

// ---- The whole fit against the reference transcript of acceptance case sheetflow-555 ----

const std::string kCase555 = std::string(FLOOD_SOURCE_DIR) + "/tests/acceptance/sheetflow-555";

// The gauges of the case's rainfall file: coordinates in degrees, totals of two values.
RainGauges read_case_gauges() {
  std::istringstream file(read_file(kCase555 + "/input/rain.dat"));
  std::vector<double> lon, lat, total;
  // Coordinates and totals come from separate records and are matched by order alone: the k-th SV
  // record belongs to the k-th SP record, so the file needs one SV for each SP.
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("SP", 0) == 0) {
      // Fixed columns: 16 characters of longitude from offset 8, then 16 of latitude from offset
      // 24.
      lon.push_back(std::stod(line.substr(8, 16)));
      lat.push_back(std::stod(line.substr(24, 16)));
    } else if (line.rfind("SV", 0) == 0) {
      std::istringstream values(line.substr(2));
      double sum = 0.0;
      for (double v; values >> v;) sum = sum + v;
      total.push_back(sum);
    }
  }
  RainGauges gauges;
  const int n = static_cast<int>(lon.size());
  gauges.lon.resize(1, n);
  gauges.lat.resize(1, n);
  gauges.total.resize(1, n);
  for (int k = 1; k <= n; ++k) {
    gauges.lon(k) = lon[k - 1];
    gauges.lat(k) = lat[k - 1];
    gauges.total(k) = total[k - 1];
  }
  return gauges;
}

// The console lines of the first cell's fit: after "data no.=" up to the "zm=" record.
std::string reference_fit_transcript() {
  const std::string console = read_file(kCase555 + "/expected/console.txt");
  const std::size_t header = console.find(" data no.=");
  const std::size_t begin = console.find('\n', header) + 1;
  // The search starts at begin so that an earlier "zm=" cannot be taken, and the + 1 below keeps
  // the line end of that record.
  const std::size_t zm = console.find("zm=", begin);
  return console.substr(begin, console.find('\n', zm) + 1 - begin);
}

using FitVariogram = ScriptedConsole;

TEST_F(FitVariogram, ReproducesTheReferenceTranscriptWhenDivergenceIsDeclined) {
  const RainGauges gauges = read_case_gauges();
  ASSERT_EQ(gauges.count(), 13);
  GaugePairs pairs;
  // The caller sizes the pair arrays before the fit: 13 gauges give 13 * 12 / 2 = 78 pairs.
  pairs.distance.resize(1, 78);
  pairs.squared_difference.resize(1, 78);
  // A single reply is enough only if the question comes once; a second one would meet the end of
  // input.
  console.script("no\n");
  const VariogramFit fit = fit_variogram(gauges, pairs, 0.05);
  EXPECT_EQ(console.text(), reference_fit_transcript());
  // Declining at iteration 2 keeps the starting values: Alpha as given.
  EXPECT_EQ(fit.Alpha, 0.05);
  EXPECT_NEAR(fit.C, 749.329, 0.0005);
  EXPECT_NEAR(fit.sigma, 21.522, 0.0005);
}

TEST_F(FitVariogram, StopsWithCode2000AfterTenFailedFits) {
  // Totals 1e9 apart make the first objective exceed 1e15, so every attempt fails at once.
  RainGauges gauges;
  gauges.lon.resize(1, 3);
  gauges.lat.resize(1, 3);
  gauges.total.resize(1, 3);
  // The totals differ by 1e9, 2e9 and 3e9, so squared differences reach 9e18, and the objective
  // squares residuals of that size again.
  const double totals[] = {0.0, 1.0e9, 3.0e9};
  for (int k = 1; k <= 3; ++k) {
    gauges.lon(k) = 121.0 + 0.01 * k;
    gauges.lat(k) = 23.0;
    gauges.total(k) = totals[k - 1];
  }
  GaugePairs pairs;
  pairs.distance.resize(1, 3);
  pairs.squared_difference.resize(1, 3);
  // With no replies scripted, a question would end in a FatalError instead of the expected
  // StopRun, so the failures must come before anything is asked.
  console.script("");
  try {
    fit_variogram(gauges, pairs, 0.05);
    FAIL() << "expected the run to stop";
  } catch (const recordio::StopRun& stop) {
    EXPECT_EQ(stop.code(), 2000);
  }
  const std::string text = console.text();
  EXPECT_EQ(count_occurrences(text, " The trial value is no good.\n"), 10);
  // As many first iterations as failures: each attempt starts counting again at 1.
  EXPECT_EQ(count_occurrences(text, "Newton iteration no.=           1 "), 10);
  const std::string last = " The variogram fit failed          10 times; the run stops.\n";
  // For a text shorter than the last line, the unsigned subtraction below would wrap around.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
}  // namespace sheetflow
