// The maxima taken row by row on several threads hold every bit of the maxima taken cell by
// cell in the order of the column runs, on a domain with holes, a column split into two runs
// that share a cell, an empty run and runs that start and end inside the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "hand_made_model.h"
#include "sheetflow/run/maxima.h"

namespace sheetflow {
namespace {

struct Maxima {
  Grid2<double> depth, speed, hazard, time_of_depth;
};

// The maxima as defined: every domain cell, run by run, from the step's depths and velocities.
void take_maxima_by_runs(const Model& model, double time_s, Maxima& m) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  for (int k = 1; k <= rc.NDY1; ++k) {
    const int I = a.NDY(k);
    for (int J = a.NDYY(k, 1); J <= a.NDYY(k, 2); ++J) {
      const double depth = a.depth_after_sweep(I, J) - rc.minimum_depth;
      if (!(depth > 0.0)) continue;
      const double u = (a.U.slots()(I - 1, J) + a.U.slots()(I, J)) / 2.0;
      const double v = (a.V.slots()(I, J - 1) + a.V.slots()(I, J)) / 2.0;
      const double speed = std::sqrt(u * u + v * v);
      const double hazard = depth * (speed + 0.5);
      if (depth > m.depth(I, J)) {
        m.depth(I, J) = depth;
        m.time_of_depth(I, J) = time_s;
      }
      if (speed > m.speed(I, J)) m.speed(I, J) = speed;
      if (hazard > m.hazard(I, J)) m.hazard(I, J) = hazard;
    }
  }
}

bool same_bits(const Grid2<double>& a, const Grid2<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A 9 x 7 grid whose column runs leave holes: column 2 holds rows 3 .. 6, column 3 is split
// into runs 3 (rows 1 .. 4) and 4 (rows 4 .. 7, sharing cell (3, 4)), so column 4 has no run,
// run 6 is empty and column 9 holds only its top row.
Model make_domain(int threads) {
  testing::ModelCounts counts;
  counts.ncols = 9;
  counts.nrows = 7;
  Model model = testing::make_model(counts);
  model.options.threads = threads;
  model.options.maxima = true;
  ModelArrays& a = model.a;
  a.NDYY(2, 1) = 3;
  a.NDYY(2, 2) = 6;
  a.NDYY(3, 2) = 4;
  a.NDY(4) = 3;
  a.NDYY(4, 1) = 4;
  a.NDYY(6, 1) = 5;
  a.NDYY(6, 2) = 4;
  a.NDYY(9, 1) = 7;
  return model;
}

// Step s's depths and velocities: a mix of dry cells (at, below and far below the minimum
// depth, zero, negative zero), wet cells, depths that repeat from one step to the next, and
// velocities of either sign, signed zeros and large values.
void set_state(Model& model, int s) {
  ModelArrays& a = model.a;
  const double h_min = model.rc.minimum_depth;
  std::uint64_t seed = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(s + 1);
  const auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  const double dry[] = {h_min, std::nextafter(h_min, 0.0), 0.0, -0.0, h_min * 0.5};
  Grid2<double>& h = a.depth_after_sweep;
  for (int J = h.lo2(); J <= h.hi2(); ++J) {
    for (int I = h.lo1(); I <= h.hi1(); ++I) {
      const double r = next();
      if (r < 0.3) {
        h(I, J) = dry[static_cast<int>(next() * 5.0) % 5];
      } else if (r < 0.4 && s > 0) {
        // Kept from the step before: its peak is not taken again.
      } else {
        h(I, J) = h_min + next() * 2.0;
      }
    }
  }
  const auto velocity = [&next] {
    const double r = next();
    return r < 0.1 ? -0.0 : r < 0.2 ? 0.0 : r < 0.25 ? 40.0 * (next() - 0.5) : 3.0 * (next() - 0.5);
  };
  // The faces of every cell of the grid, the west and south faces of its first column and row
  // included (x faces lie on the rows from 1, y faces on the columns from 1).
  for (int J = 0; J <= model.rc.nrows; ++J) {
    for (int I = 0; I <= model.rc.ncols; ++I) {
      if (J >= 1) a.U(2 * I + 1, 2 * J) = velocity();
      if (I >= 1) a.V(2 * I, 2 * J + 1) = velocity();
    }
  }
}

TEST(Maxima, RowByRowOnThreadsHoldsTheBitsOfTheRunOrder) {
  constexpr int kSteps = 6;
  Model expected_model = make_domain(1);
  const Grid2<double>& shape = expected_model.a.depth_after_sweep;
  Maxima expected;
  for (Grid2<double>* g : {&expected.depth, &expected.speed, &expected.hazard,
                           &expected.time_of_depth}) {
    g->resize(shape.lo1(), shape.hi1(), shape.lo2(), shape.hi2(), 0.0);
  }
  for (int s = 0; s < kSteps; ++s) {
    set_state(expected_model, s);
    take_maxima_by_runs(expected_model, 10.0 * (s + 1), expected);
  }
  // The cases reach what they are meant to: cells outside every run keep no maxima, the
  // shared cell and the top of column 9 do, and some peak was set before the last step.
  EXPECT_EQ(expected.depth(4, 3), 0.0);
  EXPECT_EQ(expected.depth(2, 2), 0.0);
  EXPECT_GT(expected.depth(3, 4), 0.0);
  EXPECT_GT(expected.depth(9, 7), 0.0);
  int earlier = 0;
  for (int J = 1; J <= 7; ++J) {
    for (int I = 1; I <= 9; ++I) earlier += expected.time_of_depth(I, J) == 10.0 ? 1 : 0;
  }
  EXPECT_GT(earlier, 0);

  for (const int threads : {1, 2, 3}) {
    SCOPED_TRACE(threads);
    Model model = make_domain(threads);
    start_maxima(model);
    for (int s = 0; s < kSteps; ++s) {
      set_state(model, s);
      update_maxima(model, 10.0 * (s + 1));
    }
    const CellMaxima& got = model.records.maxima;
    EXPECT_TRUE(same_bits(got.depth, expected.depth));
    EXPECT_TRUE(same_bits(got.speed, expected.speed));
    EXPECT_TRUE(same_bits(got.hazard, expected.hazard));
    EXPECT_TRUE(same_bits(got.time_of_depth, expected.time_of_depth));
  }
}

}  // namespace
}  // namespace sheetflow
