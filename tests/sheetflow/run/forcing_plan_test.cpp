#include "sheetflow/run/forcing_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hand_made_model.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/run/driver.h"
#include "sheetflow/run/forcing.h"

namespace sheetflow {
namespace {

using flood_test::ScratchDir;
using testing::make_model;
using testing::ColumnRun;
using testing::set_column_runs;

bool same_bits(const Grid2<double>& l, const Grid2<double>& r) {
  return l.size() == r.size() && std::memcmp(l.data(), r.data(), l.size() * sizeof(double)) == 0;
}

bool same_bits(double l, double r) { return std::memcmp(&l, &r, sizeof l) == 0; }

// A 4 x 3 grid whose column runs come out of column order: column 2 has a hole in row 2 and
// column 4 holds only row 3.
const std::vector<ColumnRun> kHoledDomain = {{3, 1, 3}, {1, 1, 3}, {2, 3, 3}, {2, 1, 1}, {4, 3, 3}};

TEST(ForcingPlan, RowSpansHoldTheCellsOfTheColumnRuns) {
  const struct {
    const char* name;
    std::vector<ColumnRun> runs;
    std::vector<RowSpan> rows;  // J, first, last
  } cases[] = {
      // Runs of a generated plane end one row short; the spans follow the runs, not the rows.
      {"plane", {{1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {4, 1, 2}}, {{1, 1, 4}, {2, 1, 4}}},
      {"holes", kHoledDomain, {{1, 1, 3}, {2, 1, 1}, {2, 3, 3}, {3, 1, 4}}},
      {"empty run", {{2, 3, 2}, {1, 2, 2}}, {{2, 1, 1}}},
      {"shared cell", {{1, 1, 2}, {1, 2, 3}}, {}},
      {"outside the arrays", {{1, 1, 3}, {9, 1, 1}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = make_model({.ncols = 4, .nrows = 3});
    set_column_runs(model, c.runs);
    const ForcingPlan plan = plan_forcing(model);
    ASSERT_EQ(plan.rows.size(), c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(plan.rows[r].J, c.rows[r].J);
      EXPECT_EQ(plan.rows[r].first, c.rows[r].first);
      EXPECT_EQ(plan.rows[r].last, c.rows[r].last);
    }
  }
}

// The updates in storage order give every cell the bits of the column-run order, touch no
// cell outside the domain (each holds a value of its own there), and with it the inflow sums.
TEST(ForcingPlan, StorageOrderGivesTheBitsOfTheColumnRuns) {
  for (const int mode : {0, 1, 2, 4}) {
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "rain_mode " << mode << ", " << threads << " threads");
      auto forced = [&](bool storage_order) {
        Model model = make_model({.ncols = 4, .nrows = 3, .stations = 3});
        set_column_runs(model, kHoledDomain);
        model.rc.rain_mode = mode;
        model.rc.source_switch = 1;
        allocate_rain_field(model);
        for (int J = 0; J <= 5; ++J) {
          for (int I = 0; I <= 6; ++I) {
            model.a.cell_station(I, J) = (I + 2 * J) % 4;  // station 0 is none
            model.a.lateral_inflow(I, J) = 0.25 * (I + 7 * J + 1);
            model.a.rain_total(I, J) = 0.5 * (I - J);
          }
        }
        for (int J = 1; J <= 3; ++J) {
          for (int I = 1; I <= 4; ++I) {
            for (int t = 0; t <= 4; ++t) model.a.rain_grid(I, J, t) = 0.3 * (I - 2 * J + t);
          }
        }
        for (int s = 1; s <= 3; ++s) {
          model.a.ireg(1, s) = s;
          model.a.ireg(2, s) = 1;
          for (int t = 0; t <= 4; ++t) model.a.station_series(t, s) = 1.7 * s - 0.9 * t;
        }
        ForcingPlan plan = plan_forcing(model);
        EXPECT_EQ(plan.rows.size(), 4u);
        if (!storage_order) plan.rows.clear();
        for (int step = 355; step <= 365; ++step) {
          model.driver.step = step;
          apply_forcing(model, threads, plan);
        }
        return model;
      };
      const Model rows = forced(true);
      const Model columns = forced(false);
      EXPECT_TRUE(same_bits(rows.a.lateral_inflow, columns.a.lateral_inflow));
      EXPECT_TRUE(same_bits(rows.a.rain_total, columns.a.rain_total));
      EXPECT_TRUE(same_bits(rows.driver.inflow_volume, columns.driver.inflow_volume));
      // Cell (2, 2) lies in the hole: neither order clears it.
      EXPECT_EQ(rows.a.lateral_inflow(2, 2), 0.25 * (2 + 14 + 1));
    }
  }
}

// A source or pump: the cell, and the series value (x 3.6 mm/h) or the discharge (m3/s).
struct Point {
  int I, J;
  double value;
};

// Without a rain field the clear and the inflow-rate sum visit only the source and pump
// cells after the first step; every step must give the bits of the full passes. The source
// values are far apart in size, so that a sum in another order than the column runs' gives
// other bits.
TEST(ForcingPlan, SparseInflowGivesTheBitsOfTheFullPasses) {
  const struct {
    const char* name;
    int rain_mode;
    int source_switch;
    std::vector<Point> sources;
    std::vector<Point> pumps;
    std::vector<ColumnRun> runs;
    double cell_dx;
    bool sparse;
  } cases[] = {
      {"several sources, runs out of column order", 0, 1,
       {{1, 3, 1e20}, {2, 1, -1e20}, {3, 2, 1.0}}, {}, kHoledDomain, 10.0, true},
      {"sources on one cell", 0, 1, {{3, 2, 2.0}, {1, 1, 1e20}, {3, 2, -5.0}, {3, 1, -1e20}},
       {}, kHoledDomain, 10.0, true},
      {"source outside the domain", 0, 1, {{2, 2, 4.0}, {1, 2, 1.0}}, {}, kHoledDomain, 10.0,
       true},
      {"pumps with sources", 0, 1, {{1, 1, 1e3}, {3, 3, 7.0}},
       {{1, 1, 1e-4}, {4, 3, 2e-4}, {2, 2, 3e-4}}, kHoledDomain, 10.0, true},
      {"pumps, sources switched off", 0, 0, {{1, 1, 5.0}}, {{3, 1, 1e-4}}, kHoledDomain, 10.0,
       true},
      {"shared cells in the runs", 0, 1, {{1, 2, 1e20}, {3, 1, 3.0}, {1, 3, -1e20}}, {{1, 2, 1e-4}},
       {{1, 1, 2}, {3, 1, 3}, {1, 2, 3}}, 10.0, true},
      {"negative cell area", 0, 1, {{1, 1, 0.0}, {3, 2, -0.0}}, {{4, 3, 1e-4}}, kHoledDomain,
       -10.0, true},
      {"infinite cell area", 0, 1, {{1, 1, 1.0}}, {}, kHoledDomain, 1e300, false},
      {"station rain", 1, 1, {{1, 1, 1.0}}, {{1, 1, 1e-4}}, kHoledDomain, 10.0, false},
      {"gridded rain", 2, 1, {{1, 1, 1.0}}, {}, kHoledDomain, 10.0, false},
  };
  ScratchDir scratch;
  recordio::open(98, "FOR098.DAT", recordio::Status::kUnknown);
  recordio::open(99, "FOR099.DAT", recordio::Status::kUnknown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&] {
      const int stations = static_cast<int>(c.sources.size());
      const int pumps = static_cast<int>(c.pumps.size());
      Model model = make_model({.ncols = 4, .nrows = 3, .stations = stations, .pumps = pumps});
      set_column_runs(model, c.runs);
      model.rc.rain_mode = c.rain_mode;
      model.rc.source_switch = c.source_switch;
      model.rc.cell_dx = model.rc.cell_dy = c.cell_dx;
      if (c.rain_mode == 2) allocate_rain_field(model);
      ModelArrays& a = model.a;
      a.lateral_inflow.fill(0.75);  // left over from before the run
      for (int s = 1; s <= stations; ++s) {
        a.ireg(1, s) = c.sources[s - 1].I;
        a.ireg(2, s) = c.sources[s - 1].J;
        for (int t = 0; t <= 4; ++t) a.station_series(t, s) = c.sources[s - 1].value * 3.6 * (t + 1);
      }
      for (int p = 1; p <= pumps; ++p) {
        a.npum(p, 1) = c.pumps[p - 1].I;
        a.npum(p, 2) = c.pumps[p - 1].J;
        a.pump_discharge(p) = c.pumps[p - 1].value;
        a.pump_failure_stage(p) = 1e9;
        a.pump_failure_time(p) = 1e9;
        a.depth_after_sweep(c.pumps[p - 1].I, c.pumps[p - 1].J) = 0.5;
      }
      return model;
    };
    Model sparse = make();
    Model full = make();
    ForcingPlan sparse_plan = plan_forcing(sparse);
    EXPECT_EQ(sparse_plan.sparse_inflow, c.sparse);
    ForcingPlan full_plan = plan_forcing(full);
    full_plan.sparse_inflow = false;
    for (int step = 358; step <= 366; ++step) {
      SCOPED_TRACE(step);
      sparse.driver.step = full.driver.step = step;
      apply_forcing(sparse, 1, sparse_plan);
      apply_forcing(full, 1, full_plan);
      EXPECT_TRUE(same_bits(sparse.driver.inflow_rate_total, full.driver.inflow_rate_total))
          << sparse.driver.inflow_rate_total << " " << full.driver.inflow_rate_total;
      EXPECT_TRUE(same_bits(sparse.a.lateral_inflow, full.a.lateral_inflow));
    }
    EXPECT_TRUE(same_bits(sparse.a.rain_total, full.a.rain_total));
    EXPECT_TRUE(same_bits(sparse.driver.inflow_volume, full.driver.inflow_volume));
    EXPECT_TRUE(same_bits(sparse.driver.pumped_volume, full.driver.pumped_volume));
  }
  recordio::close(98);
  recordio::close(99);
}

// Under a rain field without pumps the inflow-rate sum is taken from the step before when the
// rain gives every cell the same inflow; every step must give the bits of the sum added up.
// The series change every third step, at each index to other values, so that a sum kept
// across a change of either index, or of any station's rain, comes out wrong. Under station
// rain the cells' inflows and rain totals are left alone while the rain is the same, the
// totals owed until settled: they must come out as a pass over the cells every step gives.
TEST(ForcingPlan, RainSumKeptOnlyWhileTheRainIsTheSame) {
  const struct {
    const char* name;
    int rain_mode;
    int pumps;
    bool reusable;
  } cases[] = {
      {"station rain", 1, 0, true},
      {"station rain, mode 3", 3, 0, true},
      {"gridded rain", 2, 0, true},
      {"gridded rain, mode 4", 4, 0, true},
      {"station rain with a pump", 1, 1, false},
      {"point sources", 0, 0, false},
  };
  ScratchDir scratch;
  recordio::open(98, "FOR098.DAT", recordio::Status::kUnknown);
  recordio::open(99, "FOR099.DAT", recordio::Status::kUnknown);
  for (const auto& c : cases) {
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
      auto make = [&] {
        Model model = make_model({.ncols = 4, .nrows = 3, .stations = 3, .pumps = c.pumps});
        set_column_runs(model, kHoledDomain);
        model.rc.rain_mode = c.rain_mode;
        model.rc.source_switch = 1;
        model.rc.seconds_per_time_unit = 30.0;  // a new series index every third step
        model.rc.halving_time = 2.5;
        allocate_rain_field(model);
        ModelArrays& a = model.a;
        for (int J = 0; J <= 5; ++J) {
          for (int I = 0; I <= 6; ++I) a.cell_station(I, J) = (I + 2 * J) % 4;
        }
        for (int J = 1; J <= 3; ++J) {
          for (int I = 1; I <= 4; ++I) {
            for (int t = 0; t <= 4; ++t) a.rain_grid(I, J, t) = 1e3 * (I + 3 * J) + 0.7 * t * t;
          }
        }
        for (int s = 1; s <= 3; ++s) {
          a.ireg(1, s) = s;
          a.ireg(2, s) = 1;
          // From index 1 to 2 station 2 keeps its rain, from 2 to 3 stations 2 and 3 do: there
          // the step's rain differs in one station.
          for (int t = 0; t <= 4; ++t) {
            const bool keeps = (s == 2 && t == 2) || (s >= 2 && t == 3);
            a.station_series(t, s) = keeps ? a.station_series(t - 1, s) : 1e4 * s + 3.1 * t;
          }
        }
        for (int p = 1; p <= c.pumps; ++p) {
          a.npum(p, 1) = 1;
          a.npum(p, 2) = 1;
          a.pump_discharge(p) = 1e-3;
          a.pump_failure_stage(p) = 1e9;
          a.pump_failure_time(p) = 1e9;
          a.depth_after_sweep(1, 1) = 0.5;
        }
        return model;
      };
      Model kept = make();
      Model summed = make();
      ForcingPlan kept_plan = plan_forcing(kept);
      EXPECT_EQ(kept_plan.rain_sum_reusable, c.reusable);
      for (int step = 1; step <= 17; ++step) {
        SCOPED_TRACE(step);
        kept.driver.step = summed.driver.step = step;
        // Halved from step 8 (2.5 h of 30 s), whose series indices are those of step 7: the
        // rain totals change there, the inflows stay.
        for (Model* m : {&kept, &summed}) halve_time_step_if_due(m->rc, step, 10.0);
        ForcingPlan summed_plan = plan_forcing(summed);
        apply_forcing(kept, threads, kept_plan);
        apply_forcing(summed, threads, summed_plan);
        EXPECT_TRUE(same_bits(kept.driver.inflow_rate_total, summed.driver.inflow_rate_total))
            << kept.driver.inflow_rate_total << " " << summed.driver.inflow_rate_total;
        EXPECT_TRUE(same_bits(kept.driver.inflow_volume, summed.driver.inflow_volume));
        // The inflows the sweeps read hold every step; the rain totals once settled, here at
        // a few steps (as before a snapshot or a checkpoint) and after the last.
        EXPECT_TRUE(same_bits(kept.a.lateral_inflow, summed.a.lateral_inflow));
        if (step % 5 == 4 || step == 17) {
          settle_rain_totals(kept, kept_plan, threads);
          EXPECT_TRUE(same_bits(kept.a.rain_total, summed.a.rain_total));
        }
      }
    }
  }
  recordio::close(98);
  recordio::close(99);
}

// The source and pump visits follow the column runs: run by run, rows upward, a cell in two
// runs twice, a cell of no run never, a cell of several sources once per run.
TEST(ForcingPlan, SourceAndPumpVisitsFollowTheColumnRuns) {
  Model model = make_model({.ncols = 4, .nrows = 3, .stations = 4, .pumps = 2});
  set_column_runs(model, {{3, 1, 3}, {1, 1, 2}, {1, 2, 3}});
  model.rc.rain_mode = 0;
  model.rc.source_switch = 1;
  const int sources[4][2] = {{1, 3}, {3, 2}, {1, 2}, {2, 2}};
  for (int s = 1; s <= 4; ++s) {
    model.a.ireg(1, s) = sources[s - 1][0];
    model.a.ireg(2, s) = sources[s - 1][1];
  }
  model.a.npum(1, 1) = 3;
  model.a.npum(1, 2) = 2;
  model.a.npum(2, 1) = 3;
  model.a.npum(2, 2) = 1;
  const ForcingPlan plan = plan_forcing(model);
  ASSERT_TRUE(plan.sparse_inflow);
  const std::vector<std::pair<int, int>> expected = {{3, 1}, {3, 2}, {1, 2}, {1, 2}, {1, 3}};
  ASSERT_EQ(plan.inflow_visits.size(), expected.size());
  for (std::size_t v = 0; v < expected.size(); ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(plan.inflow_visits[v].I, expected[v].first);
    EXPECT_EQ(plan.inflow_visits[v].J, expected[v].second);
  }
}

}  // namespace
}  // namespace sheetflow
