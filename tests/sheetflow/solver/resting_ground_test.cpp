// The sweeps leave dry ground at rest alone: skipping it must change no bit of any array, as
// the water spreads into it, rain starts and stops on it, and next to cells that are not
// plain, signed zeros and depths just below the minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../full_grid_runs.h"
#include "sheetflow/solver/face_formulas.h"
#include "sheetflow/solver/resting_ground.h"
#include "sheetflow/solver/sweeps.h"

namespace sheetflow {
namespace {

constexpr int kCols = 40, kRows = 30;
constexpr double kMinimumDepth = 0.001;
// With theta 0.1 the face depth of two cells at this minimum depth rounds above it.
constexpr double kRoundingMinimumDepth = 0.005;

// A dry sloping plane (every cell at the minimum depth) with a pond in the south-west corner
// that spreads east and north, a covered patch and a weir in the dry ground, and cells whose
// depth is 0, -0 or just below the minimum, or whose face velocity is -0.
Model make_plane(int threads, double theta, double minimum_depth = kMinimumDepth) {
  Model m;
  m.options.threads = threads;
  RunControl& rc = m.rc;
  rc.ncols = kCols;
  rc.nrows = kRows;
  rc.cell_dx = rc.cell_dy = rc.cellsize = 10.0;
  rc.NDX1 = rc.NU = kRows;
  rc.NDY1 = rc.NV = kCols;
  rc.time_step = 1.0;
  rc.theta = theta;
  rc.minimum_depth = minimum_depth;
  rc.structure_weight = 0.5;
  rc.flow_limit = 5.0;
  rc.dike_coefficient = 0.8;
  rc.slope_limit = 0.05;
  rc.ground_level_limit = 4000.0;
  rc.level_threshold = 4500.0;
  rc.solver_index_limit = 1;
  allocate_model_arrays(m);
  fill_full_grid_runs(m);
  ModelArrays& a = m.a;
  a.xman.fill(0.03);
  a.depth_after_sweep.fill(minimum_depth);
  a.D.fill(minimum_depth);
  a.depth_at_entry.fill(minimum_depth);
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) a.Z(i, j) = 20.0 - 0.01 * i - 0.005 * j;
  }
  for (int j = 2; j <= 6; ++j) {
    for (int i = 2; i <= 6; ++i) a.depth_after_sweep(i, j) = 0.4;
  }
  for (int j = 20; j <= 22; ++j) {
    for (int i = 30; i <= 32; ++i) a.cover(i, j) = 0.25;
  }
  const int weir_face_i = 2 * 25 + 1, weir_face_j = 2 * 8;
  a.face_code(weir_face_i, weir_face_j) = 2;
  for (int kind = 0; kind < 4; ++kind) {
    a.face_level[kind](weir_face_i, weir_face_j) = a.Z(25, 8) + 0.1;
    a.face_width[kind](weir_face_i, weir_face_j) = 10.0;
  }
  a.face_coefficient(weir_face_i, weir_face_j) = 0.45;
  a.depth_after_sweep(35, 5) = 0.0;
  a.depth_after_sweep(36, 5) = -0.0;
  a.depth_after_sweep(37, 5) = std::nextafter(minimum_depth, 0.0);
  a.depth_after_sweep(20, 25) = 0.0;
  a.U(2 * 12 + 1, 2 * 27) = -0.0;
  a.V(2 * 14, 2 * 27 + 1) = -0.0;
  return m;
}

template <class T>
bool same_bits(const Grid2<T>& a, const Grid2<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void expect_same_arrays(const Model& left, const Model& right) {
  EXPECT_TRUE(same_bits(left.a.D, right.a.D));
  EXPECT_TRUE(same_bits(left.a.depth_after_sweep, right.a.depth_after_sweep));
  EXPECT_TRUE(same_bits(left.a.depth_at_entry, right.a.depth_at_entry));
  EXPECT_TRUE(same_bits(left.a.U.slots(), right.a.U.slots()));
  EXPECT_TRUE(same_bits(left.a.V.slots(), right.a.V.slots()));
}

// Cells the last sweep visited.
long visited_cells(const SweepWorkspace& tables) {
  long n = 0;
  for (std::size_t j = 0; j < tables.resting.row_from.size(); ++j) {
    n += std::max(0, tables.resting.row_to[j] - tables.resting.row_from[j] + 1);
  }
  return n;
}

// Lateral inflow of a step: rain on a patch of dry ground from step 10 to step 19, and on one
// cell in the north-east from step 25 on.
void set_inflow(Model& m, int step) {
  m.a.lateral_inflow.fill(0.0);
  if (step >= 10 && step < 20) {
    for (int j = 14; j <= 16; ++j) {
      for (int i = 14; i <= 15; ++i) m.a.lateral_inflow(i, j) = 2e-4;
    }
  }
  if (step >= 25) m.a.lateral_inflow(38, 28) = 5e-3;
}

struct Variant {
  const char* name;
  double theta, minimum_depth;
  bool copies;   // the entry and march depths copied (runs not holding the same cells)
  bool batched;  // the batched paths on
};

TEST(RestingGround, SkippingItChangesNoBit) {
  const Variant variants[] = {
      {"as made", 0.5, kMinimumDepth, false, true},
      {"depths copied", 0.5, kMinimumDepth, true, true},
      {"one cell at a time", 0.5, kMinimumDepth, false, false},
      {"uneven face depths", 0.65, kMinimumDepth, true, true},
      // The face depth of two cells at the minimum depth rounds above it: such ground is not
      // at rest, and skipping must not treat it so.
      {"face depths above the minimum", 0.1, kRoundingMinimumDepth, false, true},
  };
  constexpr int kSteps = 40;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    auto run = [&](bool skip, int threads, long* fewest_visited) {
      Model m = make_plane(threads, v.theta, v.minimum_depth);
      SweepWorkspace tables = build_sweep_tables(m);
      tables.skip_resting_ground = skip;
      if (v.copies) tables.runs_hold_same_cells = false;
      tables.batched_paths = v.batched;
      long fewest = std::numeric_limits<long>::max();
      for (int step = 0; step < kSteps; ++step) {
        set_inflow(m, step);
        sweep_x(m, tables);
        if (step > 0) fewest = std::min(fewest, visited_cells(tables));
        sweep_y(m, tables);
        fewest = std::min(fewest, visited_cells(tables));
      }
      if (fewest_visited != nullptr) *fewest_visited = fewest;
      return m;
    };
    const Model every_cell = run(false, 1, nullptr);
    // The water has spread into the dry ground and the rain has fallen on it.
    EXPECT_GT(every_cell.a.depth_after_sweep(9, 4), v.minimum_depth);
    EXPECT_GT(every_cell.a.depth_after_sweep(15, 15), v.minimum_depth);
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(threads);
      long fewest = 0;
      const Model skipping = run(true, threads, &fewest);
      expect_same_arrays(every_cell, skipping);
      // Ground was skipped: at some sweep at least half the cells were left alone, except
      // where nothing at the minimum depth is at rest.
      const long cells = static_cast<long>(kCols + 3) * (kRows + 3);
      if (v.minimum_depth == kMinimumDepth) {
        EXPECT_LT(fewest, cells / 2);
      } else {
        EXPECT_GT(fewest, cells / 2);
      }
    }
  }
}

// An inflow that starts on dry ground at either end of a row whose only wet cells lie in its
// middle, and on ground next to them, is seen: the sweeps look for inflow from the ends of a
// row towards its cells not at rest.
TEST(RestingGround, InflowAlongARowFromItsWetCellsIsSeen) {
  struct Drop {
    int i, j;
  };
  const Drop drops[] = {{1, 15}, {3, 15}, {38, 15}, {40, 15}, {17, 15}, {23, 15}, {20, 17}};
  auto run = [&](bool skip, int threads) {
    Model m = make_plane(threads, 0.5);
    m.a.depth_after_sweep.fill(kMinimumDepth);
    m.a.depth_after_sweep(20, 15) = 0.3;
    SweepWorkspace tables = build_sweep_tables(m);
    tables.skip_resting_ground = skip;
    long fewest = std::numeric_limits<long>::max();
    for (int step = 0; step < 6; ++step) {
      m.a.lateral_inflow.fill(0.0);
      if (step >= 2) {
        for (const Drop& d : drops) m.a.lateral_inflow(d.i, d.j) = 3e-3;
      }
      sweep_x(m, tables);
      sweep_y(m, tables);
      fewest = std::min(fewest, visited_cells(tables));
    }
    // Before the inflow starts the sweeps visit only the rows about the wet cell.
    if (skip) {
      EXPECT_LT(fewest, 200);
    }
    return m;
  };
  const Model every_cell = run(false, 1);
  for (const Drop& d : drops) EXPECT_GT(every_cell.a.depth_after_sweep(d.i, d.j), 0.01);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    expect_same_arrays(every_cell, run(true, threads));
  }
}

// Depths changed between two sweeps that share tables are seen once the tables forget what
// they knew.
TEST(RestingGround, ForgettingSeesDepthsChangedOutsideTheSweeps) {
  auto run = [](bool forget) {
    Model m = make_plane(1, 0.5);
    SweepWorkspace tables = build_sweep_tables(m);
    for (int step = 0; step < 6; ++step) {
      sweep_x(m, tables);
      sweep_y(m, tables);
    }
    m.a.depth_after_sweep(30, 28) = 0.5;
    if (forget) forget_resting_ground(tables);
    for (int step = 0; step < 6; ++step) {
      sweep_x(m, tables);
      sweep_y(m, tables);
    }
    return m;
  };
  Model fresh = make_plane(1, 0.5);
  for (int step = 0; step < 6; ++step) {
    sweep_x(fresh);
    sweep_y(fresh);
  }
  fresh.a.depth_after_sweep(30, 28) = 0.5;
  for (int step = 0; step < 6; ++step) {
    sweep_x(fresh);
    sweep_y(fresh);
  }
  expect_same_arrays(fresh, run(true));
  // Without forgetting, the tables take the raised cell for dry ground and skip it.
  EXPECT_FALSE(same_bits(fresh.a.depth_after_sweep, run(false).a.depth_after_sweep));
}

// The deepest depth at rest: any two depths from 0 to it give a face depth at most the minimum
// depth, the next depth up does not (or is above the minimum depth); none when the step's
// constants could turn a zero flux into something else.
TEST(RestingGround, DeepestDepthAtRest) {
  struct Case {
    double theta, minimum_depth, tau, dx, dy;
    bool some;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.5, 0.001, 0.5, 10.0, 10.0, true}, {0.65, 0.001, 0.5, 10.0, 10.0, true},
      {0.3, 0.001, 0.5, 10.0, 10.0, true}, {1.0, 0.001, 0.5, 10.0, 10.0, true},
      {0.0, 0.0, 0.5, 10.0, 10.0, true},   {1.2, 0.001, 0.5, 10.0, 10.0, false},
      {-0.1, 0.001, 0.5, 10.0, 10.0, false}, {0.5, -0.001, 0.5, 10.0, 10.0, false},
      {0.5, 0.001, inf, 10.0, 10.0, false}, {0.5, 0.001, 0.5, 0.0, 10.0, false},
      {0.5, 0.001, 0.5, 10.0, inf, false}, {0.1, 0.005, 0.5, 10.0, 10.0, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "theta " << t.theta << " minimum depth " << t.minimum_depth
                                    << " tau " << t.tau << " dx " << t.dx << " dy " << t.dy);
    const double x = solver_detail::rest_depth_limit(t.theta, t.minimum_depth, t.tau, t.dx, t.dy);
    if (!t.some) {
      EXPECT_LT(x, 0.0);
      continue;
    }
    ASSERT_GE(x, 0.0);
    EXPECT_LE(x, t.minimum_depth);
    EXPECT_LE(solver_detail::face_depth(t.theta, x, x), t.minimum_depth);
    const double up = std::nextafter(x, inf);
    EXPECT_TRUE(up > t.minimum_depth ||
                solver_detail::face_depth(t.theta, up, up) > t.minimum_depth);
  }
  // theta 0.5 halves exactly: the minimum depth itself is at rest; with theta 0.1 a depth of
  // 0.005 gives a face depth above it.
  EXPECT_EQ(solver_detail::rest_depth_limit(0.5, 0.001, 0.5, 10.0, 10.0), 0.001);
  EXPECT_LT(solver_detail::rest_depth_limit(0.1, 0.005, 0.5, 10.0, 10.0), 0.005);
}

}  // namespace
}  // namespace sheetflow
