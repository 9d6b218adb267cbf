// The kriging driver: computed weights, the cache and report files, reuse of the cache
// and its header check, and the stops for too few gauges.
#include "sheetflow/kriging/kriging_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "recordio/recordio.h"
#include "recordio/warnings.h"
#include "scratch_dir_test.h"
#include "test_files.h"

namespace sheetflow {
namespace {

using flood_test::read_file;
using flood_test::write_file;

// Runs each test in a fresh scratch directory, with a scripted console whose output is
// compared with the CR of each line end removed.
using KrigingDriver = flood_test::ScratchDirTest;

// Thirteen gauges whose fit diverges at its second iteration (declined with "n").
RainGauges thirteen_gauges() {
  const double lon[] = {121.125644, 121.112569, 121.095743, 120.815648, 120.945930,
                        120.990432, 121.008293, 120.766303, 120.811072, 121.144204,
                        121.149307, 121.046629, 120.901469};
  const double lat[] = {23.069747, 23.240232, 23.164816, 23.290150, 23.109521,
                        23.282259, 23.320303, 23.274849, 23.191844, 23.076012,
                        23.168294, 23.306852, 23.188283};
  const double total[] = {35.43, 75.05, 61.45, 26.29, 41.84, 70.12, 71.39,
                          12.44, 24.59, 39.61, 67.25, 74.79, 45.39};
  RainGauges g;
  g.lon.resize(1, 13);
  g.lat.resize(1, 13);
  g.total.resize(1, 13);
  for (int k = 1; k <= 13; ++k) {
    g.lon(k) = lon[k - 1];
    g.lat(k) = lat[k - 1];
    g.total(k) = total[k - 1];
  }
  return g;
}

struct SmallGrid {
  recordio::Grid2<double> lon{0, 4, 0, 3, 0.0}, lat{0, 4, 0, 3, 0.0};
  recordio::Grid3<double> alaba;
  KrigingInputs in;
  SmallGrid(RainGauges gauges, int kriging_switch) {
    in.NX = 2;
    in.NY = 1;
    in.kriging_switch = kriging_switch;
    in.variogram_parameter = 0.05;
    in.gauges = std::move(gauges);
    // Cell (1, 1) stands on gauge 5; cell (2, 1) between gauges.
    lon(1, 1) = in.gauges.lon(5);
    lat(1, 1) = in.gauges.lat(5);
    lon(2, 1) = 121.0;
    lat(2, 1) = 23.2;
    in.cell_lon = &lon;
    in.cell_lat = &lat;
    alaba.resize(0, 4, 0, 3, 1, in.gauges.count() + 1, 0.0);
  }
};

TEST_F(KrigingDriver, ComputedWeightsAreExactAtAGaugeAndSumToOne) {
  SmallGrid grid(thirteen_gauges(), 0);
  std::string replies;
  for (int i = 0; i < 20; ++i) replies += "n\n";
  console.script(replies);
  compute_kriging_weights(grid.in, grid.alaba);
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(grid.alaba(1, 1, k), k == 5 ? 1.0 : 0.0, 1e-9);
  }
  double sum = 0.0;
  for (int k = 1; k <= 13; ++k) sum += grid.alaba(2, 1, k);
  EXPECT_NEAR(sum, 1.0, 1e-9);

  // Cache: header, then one record of 13 weights per cell.
  const std::string cache = read_file("alabatemp");
  EXPECT_EQ(cache.substr(0, 20), "     2     1    13\r\n");
  EXPECT_EQ(cache.size(), 20u + 2u * (13u * 10u + 2u));
  // Report: count, one line per gauge, the summary line, for each cell.
  std::istringstream report(read_file("alaba"));
  std::string line;
  std::getline(report, line);
  EXPECT_EQ(line, "  13\r");
  std::getline(report, line);
  EXPECT_EQ(line.substr(0, 18), "     1     1     1");
  for (int k = 2; k <= 13; ++k) std::getline(report, line);
  EXPECT_EQ(line.substr(0, 18), "     1     1    13");
  std::getline(report, line);
  EXPECT_NE(line.find("cigema alaba(i)=     1.0000estimated value=   41.84000"),
            std::string::npos)
      << line;
  EXPECT_EQ(read_file("tempout"), "");
  // Each cell repeats the whole fit and shows its parameters.
  const std::string text = console.text();
  EXPECT_EQ(text.rfind(" data no.=          13\n", 0), 0u);
  std::size_t fits = 0;
  for (std::size_t at = text.find("zm="); at != std::string::npos; at = text.find("zm=", at + 1)) {
    ++fits;
  }
  EXPECT_EQ(fits, 2u);
}

int count_occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(KrigingDriver, WeightsThatDoNotSumToOneAreRefittedTenTimesThenWritten) {
  // A vanishing Alpha makes every covariance almost sigma^2: the system is so ill
  // conditioned that rounding drives the weight sum far from 1, fit after fit.
  SmallGrid grid(thirteen_gauges(), 0);
  grid.in.NX = 1;
  grid.lon(1, 1) = 121.0;
  grid.lat(1, 1) = 23.2;
  grid.in.variogram_parameter = 5.0e-16;
  std::string replies;
  for (int i = 0; i < 40; ++i) replies += "n\n";
  console.script(replies);
  compute_kriging_weights(grid.in, grid.alaba);
  double sum = 0.0;
  for (int k = 1; k <= 13; ++k) sum += grid.alaba(1, 1, k);
  ASSERT_GT(std::fabs(sum), 1.1) << "the case no longer produces an ill-conditioned system";
  EXPECT_EQ(count_occurrences(console.text(), "zm="), 10);
  // The tenth result is written: one report block and one cache record.
  const std::string report = read_file("alaba");
  EXPECT_EQ(count_occurrences(report, "cigema"), 1);
  char shown[40];
  std::snprintf(shown, sizeof shown, "cigema alaba(i)= %10.4f", sum);
  EXPECT_NE(report.find(shown), std::string::npos) << shown << "\n" << report;
  EXPECT_EQ(read_file("alabatemp").size(), 20u + 13u * 10u + 2u);
}

TEST_F(KrigingDriver, SingularSystemIsNotDetected) {
  // Gauges 1 and 2 at the same place give two equal equations: the weights are not finite,
  // pass the sum check (no refit) and are written as the record rules write them.
  RainGauges gauges = thirteen_gauges();
  gauges.lon(2) = gauges.lon(1);
  gauges.lat(2) = gauges.lat(1);
  SmallGrid grid(gauges, 0);
  grid.in.NX = 1;
  std::string replies;
  for (int i = 0; i < 40; ++i) replies += "n\n";
  console.script(replies);
  compute_kriging_weights(grid.in, grid.alaba);
  EXPECT_FALSE(std::isfinite(grid.alaba(1, 1, 1)));
  EXPECT_EQ(count_occurrences(console.text(), "zm="), 1);
  EXPECT_NE(read_file("alabatemp").find("       NaN"), std::string::npos);

  // The cache that run wrote is read back as written, NaN and all, with one warning.
  recordio::clear_warnings();
  SmallGrid reused(gauges, 1);
  reused.in.NX = 1;
  console.script("");
  compute_kriging_weights(reused.in, reused.alaba);
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(k);
    const double before = grid.alaba(1, 1, k);
    const double after = reused.alaba(1, 1, k);
    if (std::isnan(before)) {
      EXPECT_TRUE(std::isnan(after)) << after;
    } else {
      EXPECT_NEAR(after, before, 5e-7);
    }
  }
  ASSERT_EQ(recordio::warnings_issued().size(), 1u);
  EXPECT_NE(recordio::warnings_issued()[0].find("\"alabatemp\" are not finite (the first at "
                                                "record 2, cell I = 1, J = 1)"),
            std::string::npos)
      << recordio::warnings_issued()[0];
  recordio::clear_warnings();
}

TEST_F(KrigingDriver, ReuseReadsTheCacheWrittenByAComputeRun) {
  std::string replies;
  for (int i = 0; i < 20; ++i) replies += "n\n";
  SmallGrid computed(thirteen_gauges(), 0);
  console.script(replies);
  compute_kriging_weights(computed.in, computed.alaba);
  const std::string report = read_file("alaba");

  SmallGrid reused(thirteen_gauges(), 1);
  console.script("");
  recordio::clear_warnings();
  compute_kriging_weights(reused.in, reused.alaba);
  EXPECT_TRUE(recordio::warnings_issued().empty()) << recordio::warnings_issued()[0];
  for (int I = 1; I <= 2; ++I) {
    for (int k = 1; k <= 13; ++k) {
      SCOPED_TRACE(testing::Message() << "cell " << I << " gauge " << k);
      EXPECT_NEAR(reused.alaba(I, 1, k), computed.alaba(I, 1, k), 5e-7);
    }
  }
  // Nothing but the gauge count is shown, and the report is left as it was.
  EXPECT_EQ(console.text(), " data no.=          13\n");
  EXPECT_EQ(read_file("alaba"), report);
}

TEST_F(KrigingDriver, ReuseReadsWeightsContinuedOverSeveralRecords) {
  // 150 gauges: 100 weights on the first record of the cell, 50 on the second.
  RainGauges gauges;
  gauges.lon.resize(1, 150, 121.0);
  gauges.lat.resize(1, 150, 23.0);
  gauges.total.resize(1, 150, 1.0);
  std::string cache = "     1     1   150\n";
  for (int k = 1; k <= 150; ++k) {
    char field[16];
    std::snprintf(field, sizeof field, "%10.6f", k * 0.001);
    cache += field;
    if (k == 100 || k == 150) cache += "\n";
  }
  write_file("alabatemp", cache);
  recordio::Grid2<double> lon(0, 3, 0, 3, 0.0), lat(0, 3, 0, 3, 0.0);
  recordio::Grid3<double> alaba;
  alaba.resize(0, 3, 0, 3, 1, 151, 0.0);
  KrigingInputs in;
  in.NX = 1;
  in.NY = 1;
  in.kriging_switch = 1;
  in.gauges = gauges;
  in.cell_lon = &lon;
  in.cell_lat = &lat;
  console.script("");
  compute_kriging_weights(in, alaba);
  EXPECT_EQ(alaba(1, 1, 1), 0.001);
  EXPECT_EQ(alaba(1, 1, 100), 0.1);
  EXPECT_EQ(alaba(1, 1, 101), 0.101);
  EXPECT_EQ(alaba(1, 1, 150), 0.15);
}

TEST_F(KrigingDriver, ReuseWithAMismatchedHeaderStopsWithTheBig5Message) {
  struct Case {
    const char* header;
  };
  // Grid 2 x 1 with 13 gauges; each header differs in one number.
  const Case cases[] = {{"     2     1    12\n"}, {"     3     1    13\n"}, {"     2     2    13\n"}};
  const std::string message =
      std::string(38, ' ') +
      "\xac\x5f\xa7\x51\xa8\xca\xab\x42\xb6\x71\xaf\xb8\xbc\xc6\xa5\xd8\xa9\xce\xba\xf4\xae\xe6"
      "\xbc\xc6\xa5\xd8\xa4\xa3\xb9\xef\xa1\x41\xbd\xd0\xad\xab\xb7\x73\xad\x70\xba\xe2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    write_file("alabatemp", c.header);
    SmallGrid grid(thirteen_gauges(), 1);
    console.script("");
    try {
      compute_kriging_weights(grid.in, grid.alaba);
      FAIL() << "expected the run to stop";
    } catch (const recordio::StopRun& stop) {
      EXPECT_EQ(stop.code(), 2000);
    }
    EXPECT_EQ(console.text(), " data no.=          13\n" + message);
    for (int unit : {21, 22, 10}) recordio::close(unit);
  }
}

TEST_F(KrigingDriver, ReuseOfACacheThatEndsEarlyIsAnError) {
  write_file("alabatemp", "     2     1    13\n");
  SmallGrid grid(thirteen_gauges(), 1);
  console.script("");
  EXPECT_THROW(compute_kriging_weights(grid.in, grid.alaba), recordio::FatalError);
}

TEST_F(KrigingDriver, FewerThanTwoGaugesStop) {
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    RainGauges gauges;
    gauges.lon.resize(1, n, 121.0);
    gauges.lat.resize(1, n, 23.0);
    gauges.total.resize(1, n, 5.0);
    recordio::Grid2<double> lon(0, 3, 0, 3, 0.0), lat(0, 3, 0, 3, 0.0);
    recordio::Grid3<double> alaba;
    alaba.resize(0, 3, 0, 3, 1, 2, 0.0);
    KrigingInputs in;
    in.NX = 1;
    in.NY = 1;
    in.gauges = gauges;
    in.cell_lon = &lon;
    in.cell_lat = &lat;
    console.script("");
    try {
      compute_kriging_weights(in, alaba);
      FAIL() << "expected the run to stop";
    } catch (const recordio::StopRun& stop) {
      EXPECT_EQ(stop.code(), 2000);
    }
    const std::string text = console.text();
    EXPECT_NE(text.find("Kriging needs at least two rain gauges; data no.="), std::string::npos)
        << text;
    for (int unit : {21, 22, 10}) recordio::close(unit);
  }
}

}  // namespace
}  // namespace sheetflow
