/*
 * Checks how the results of an ensemble's scenarios are gathered into maps and one table. The
 * depth statistics are tested first on three small maps worked by hand; the fixture then writes
 * the same maps as result files of a planned ensemble of four scenarios, one of them failed.
 * collect_ensemble reads these folders, and its table and rasters must show the values already
 * known from the maps. The remaining tests damage or clear the scenario folders after the fixture
 * has filled them and expect a fatal error.
 */
#include "ensemble/collect.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "base_case.h"
#include "ensemble/depth_statistics.h"
#include "ensemble/scenario_state.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Three scenarios of four cells, northern row first; the expectations are worked by hand.
//   a: 0.0 0.2 1.0 0.6    b: 0.0 0.4 0.5 0.7    d: 0.0 0.9 0.0 0.8
const std::vector<floodens::DepthMap> kMaps = {
    {0.0, 0.2, 1.0, 0.6}, {0.0, 0.4, 0.5, 0.7}, {0.0, 0.9, 0.0, 0.8}};

// Compares cell by cell within the tolerance. The size check ends only this helper, not the
// calling test, and keeps the loop from reading past the shorter map.
void expect_map(const floodens::DepthMap& actual, const floodens::DepthMap& expected,
                double tolerance = 1e-12) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t c = 0; c < expected.size(); ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    EXPECT_NEAR(actual[c], expected[c], tolerance);
  }
}

TEST(DepthStatistics, MaximumMeanQuantileAndShareByHand) {
  // The probability comes before the depth threshold here, the reverse of the order in the options
  // given to collect_ensemble below. The mean of the second cell is (0.2 + 0.4 + 0.9) / 3 = 0.5.
  const floodens::DepthStatistics stats = floodens::depth_statistics(kMaps, 0.9, 0.5);
  expect_map(stats.maximum, {0.0, 0.9, 1.0, 0.8});
  expect_map(stats.mean, {0.0, 0.5, 0.5, 0.7});
  // rank (3 - 1) x 0.9 = 1.8: the second smallest plus 0.8 of the step to the largest
  expect_map(stats.quantile, {0.0, 0.4 + 0.8 * 0.5, 0.5 + 0.8 * 0.5, 0.7 + 0.8 * 0.1});
  // strictly deeper than 0.5: the 0.5 of scenario b does not count
  expect_map(stats.share_above, {0.0, 1.0 / 3, 1.0 / 3, 1.0});
}

TEST(DepthStatistics, QuantileAtTheEndsAndBetween) {
  struct Case {
    std::vector<double> values;
    double probability;
    double expected;
  };
  // The values need not be sorted. The rank is (n - 1) x p, counted from 0: for {4, 1} at 0.25 it
  // is 0.25, so 1 + 0.25 x 3 = 1.75; for five values at 0.9 it is 3.6, so 4 + 0.6 = 4.6. A single
  // value is its own quantile.
  const Case cases[] = {
      {{3, 1, 2}, 0.0, 1},  {{3, 1, 2}, 1.0, 3}, {{3, 1, 2}, 0.5, 2},
      {{4, 1}, 0.25, 1.75}, {{5}, 0.9, 5},       {{1, 2, 3, 4, 5}, 0.9, 4.6},
  };
  // Copies the case, so that quantile_of gets a vector of its own that may be reordered.
  for (Case c : cases) {
    SCOPED_TRACE(c.probability);
    EXPECT_NEAR(floodens::quantile_of(c.values, c.probability), c.expected, 1e-12);
  }
}

// The labels end up in map names such as peak_depth_q90 and share_above_0.5m, so they carry no
// trailing zeros.
TEST(DepthStatistics, FileNameLabels) {
  EXPECT_EQ(floodens::percent_label(0.9), "90");
  EXPECT_EQ(floodens::percent_label(0.975), "97.5");
  EXPECT_EQ(floodens::percent_label(0.5), "50");
  EXPECT_EQ(floodens::depth_label(0.5), "0.5");
  EXPECT_EQ(floodens::depth_label(1), "1");
}

// Builds a two by two ASCII grid from depths given northern row first, each in seven columns with
// two decimals. The depths of kMaps have one decimal, so they survive the text unchanged.
std::string peak_raster(const floodens::DepthMap& depth) {
  std::string text =
      "ncols         2\r\nnrows         2\r\nxllcorner     250000.000000000000\r\n"
      "yllcorner     2570000.000000000000\r\ncellsize      20.000000000000\r\n"
      "NODATA_value  -9999\r\n";
  char row[64];
  std::snprintf(row, sizeof row, "%7.2f%7.2f\r\n", depth[0], depth[1]);
  text += row;
  std::snprintf(row, sizeof row, "%7.2f%7.2f\r\n", depth[2], depth[3]);
  return text + row;
}

// Reads any raster GDAL can open, the .asc twins included, but only a window of two by two cells,
// northern row first. The caller's transform must have room for six numbers.
std::vector<double> read_tiff(const fs::path& path, double* transform) {
  GDALAllRegister();
  GDALDataset* map = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
  if (map == nullptr) throw std::runtime_error("cannot open " + path.string());
  std::vector<double> values(4);
  map->GetGeoTransform(transform);
  const CPLErr read = map->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 2, 2, values.data(), 2, 2,
                                                      GDT_Float64, 0, 0, nullptr);
  // Closed before the read result is looked at, so the dataset is released on the error path as
  // well.
  GDALClose(map);
  if (read != CE_None) throw std::runtime_error("cannot read " + path.string());
  return values;
}

class CollectTest : public ::testing::Test {
 protected:
  // Runs anew for each test, so a test may damage the folders freely. The plan has to be made
  // first, because it gives the scenario folders that the results are written into.
  CollectTest() {
    flood_test::write_base_case(scratch_.path() / "base");
    flood_test::write_file(scratch_.path() / "table.csv", "name,rain_factor\na,1\nb,2\nc,3\nd,4\n");
    flood_test::write_file(scratch_.path() / "ensemble.txt",
                           "base = base\ntable = table.csv\nout = out\n");
    floodens::plan_ensemble(floodens::read_ensemble_file(scratch_.path() / "ensemble.txt"));
    plan_ = floodens::read_plan(scratch_.path() / "out");
    // Positions in the table of a, b and d; kMaps[k] belongs to scenario finished[k], and position
    // 2, scenario c, is left to fail.
    const std::size_t finished[] = {0, 1, 3};
    for (std::size_t k = 0; k < 3; ++k) {
      const fs::path dir = plan_.scenario_dir(finished[k]);
      flood_test::write_file(dir / "FOR080.DAT", peak_raster(kMaps[k]));
      // Two records with different volumes: the table must show those of the last one, 95883.83
      // and not 92164.93.
      flood_test::write_file(
          dir / "FOR100.DAT",
          "   2.833       92164.93       93174.98       -1010.05        1440.00\r\n"
          "   3.000       95883.83       96911.05       -1027.22        1440.00\r\n");
      floodens::record_exit_status(dir, 0);
    }
    // Only d gets a run summary, so the steps and end_reason columns of a and b must stay empty.
    flood_test::write_file(plan_.scenario_dir(3) / "run-summary.json",
                           R"({"status":"finished","steps":10801,"end_reason":"end_time"})");
    const fs::path failed = plan_.scenario_dir(2);
    // The quotes and the comma in the error text force the table to quote the field and double the
    // quotes inside it.
    flood_test::write_file(failed / "sheetflow.err",
                           "sheetflow: error: grid.dat (unit 43) record 5: got \"1x\", 2\n");
    floodens::record_exit_status(failed, 2);
  }

  flood_test::ScratchDir scratch_;
  floodens::Plan plan_;
};

TEST_F(CollectTest, MapsOfTheFinishedScenariosAndTheirSummaryTable) {
  EXPECT_EQ(floodens::collect_ensemble(plan_, {0.5, 0.9, ""}), 3u);
  const fs::path folder = scratch_.path() / "out" / "collect";
  // peak_I counts columns from the west and peak_J rows from the south, both from 1. The 1.0 of a
  // is in the southern row, first column, giving 1,1; the 0.9 of d is in the northern row, second
  // column, giving 2,2.
  EXPECT_EQ(flood_test::read_file(folder / "scenarios.csv"),
            "name,rain_factor,status,exit_status,error,inflow_m3,stored_m3,outflow_m3,pumped_m3,"
            "peak_depth_m,peak_I,peak_J,steps,end_reason\n"
            "a,1,finished,0,,95883.83,96911.05,-1027.22,1440.00,1.00,1,1,,\n"
            "b,2,finished,0,,95883.83,96911.05,-1027.22,1440.00,0.70,2,1,,\n"
            "c,3,failed,2,\"sheetflow: error: grid.dat (unit 43) record 5: got \"\"1x\"\", 2\","
            ",,,,,,,,\n"
            "d,4,finished,0,,95883.83,96911.05,-1027.22,1440.00,0.90,2,2,10801,end_time\n");

  struct Expected {
    const char* name;
    floodens::DepthMap values;
  };
  // The same values as in the statistics test: the shares are thirds, not quarters, because the
  // failed scenario c does not count.
  const Expected maps[] = {
      {"peak_depth_max", {0.0, 0.9, 1.0, 0.8}},
      {"peak_depth_mean", {0.0, 0.5, 0.5, 0.7}},
      {"peak_depth_q90", {0.0, 0.8, 0.9, 0.78}},
      {"share_above_0.5m", {0.0, 1.0 / 3, 1.0 / 3, 1.0}},
  };
  for (const Expected& map : maps) {
    SCOPED_TRACE(map.name);
    double transform[6];
    // The default tolerance of 1e-12 asks for 64-bit cells: a third stored as a 32-bit float would
    // be off by about 1e-8.
    expect_map(read_tiff(folder / (std::string(map.name) + ".tif"), transform), map.values);
    EXPECT_EQ(transform[0], 250000.0);
    EXPECT_EQ(transform[3], 2570040.0);  // north edge: two rows of 20 m above the corner
    EXPECT_EQ(transform[1], 20.0);
    // Negative because the rows run from north to south.
    EXPECT_EQ(transform[5], -20.0);
    // the twin holds four decimals
    expect_map(read_tiff(folder / (std::string(map.name) + ".asc"), transform), map.values,
               0.00005);
    // GDAL can leave such a side file beside a raster; neither writing nor reading the twin may do
    // so.
    EXPECT_FALSE(fs::exists(folder / (std::string(map.name) + ".asc.aux.xml")));
  }
}

TEST_F(CollectTest, RefusesScenariosOnDifferentGrids) {
  std::string other = peak_raster(kMaps[0]);
  // The first match is the cell size, since neither corner coordinate contains "20.". The new text
  // has the same 15 characters, so the header keeps its layout.
  other.replace(other.find("20.000000000000"), 15, "10.000000000000");
  flood_test::write_file(plan_.scenario_dir(1) / "FOR080.DAT", other);
  try {
    floodens::collect_ensemble(plan_, {0.5, 0.9, ""});
    ADD_FAILURE() << "no error";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("grid differs from that of scenario \"a\""),
              std::string::npos)
        << error.what();
  }
}

TEST_F(CollectTest, DamagedResultsAreRefusedWithFileRecordAndValue) {
  const fs::path dir = plan_.scenario_dir(1);
  const std::string good_raster = peak_raster(kMaps[1]);
  std::string nan_raster = good_raster;
  // Scenario b has 0.4 in the second column of the northern row, which is record 7 after six
  // header lines, columns 8-14. Both texts are seven characters wide, so no other column moves.
  nan_raster.replace(nan_raster.rfind("   0.40"), 7, "    NaN");
  std::string huge_raster = good_raster;
  huge_raster.replace(huge_raster.find("ncols         2"), 15, "ncols         999999");
  struct Case {
    std::string raster;
    std::string volumes;
    std::string message;
  };
  const std::string good_volumes =
      "   3.000       95883.83       96911.05       -1027.22        1440.00\r\n";
  // The huge header needs 999999 x 2 cells x 7 characters = 13999986 bytes, more than the file
  // has. In the volume file the time takes columns 1-8 and each volume 15 more, so the first
  // volume is in columns 9-23 and the second in 24-38. Asterisks are what Fortran prints for a
  // number too wide for its field.
  const Case cases[] = {
      {nan_raster, good_volumes,
       "FOR080.DAT (unit 80) record 7 columns 8-14: expected a real number for F7.2, got \"NaN\""},
      {huge_raster, good_volumes,
       "FOR080.DAT: the header's 999999 x 2 cells need 13999986 bytes, the file has"},
      {good_raster, "   3.000 **************       96911.05       -1027.22        1440.00\r\n",
       "FOR100.DAT record 1 columns 9-23: volume \"**************\" is not a finite number"},
      {good_raster, "   2.833       92164.93       93174.98       -1010.05        1440.00\r\n"
                    "   3.000       95883.83            nan       -1027.22        1440.00\r\n",
       "FOR100.DAT record 2 columns 24-38: volume \"nan\" is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Both files are written for every case, so the damage of the case before does not carry over.
    flood_test::write_file(dir / "FOR080.DAT", c.raster);
    flood_test::write_file(dir / "FOR100.DAT", c.volumes);
    try {
      floodens::collect_ensemble(plan_, {0.5, 0.9, ""});
      ADD_FAILURE() << "no error";
    } catch (const recordio::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(CollectTest, NeedsOneFinishedScenario) {
  // Clears all four scenarios, so none counts as finished and there is no map to take statistics
  // from.
  for (std::size_t i = 0; i < plan_.size(); ++i)
    floodens::clear_scenario_state(plan_.scenario_dir(i));
  EXPECT_THROW(floodens::collect_ensemble(plan_, {0.5, 0.9, ""}), recordio::FatalError);
}

}  // namespace
