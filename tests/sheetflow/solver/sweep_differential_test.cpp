// The solver's sweeps, with every combination of their fast paths switched on or off, on one
// to three threads and with each build of the batched kernels, against the plain sweep
// written one face at a time from the formulas: every array the sweeps write must have the
// same bits. The states are made to reach every branch: dry cells and wet/dry fronts, depths
// of exactly the minimum, of negative zero, subnormal and below zero, deep and steep water,
// velocities at the flow limit, structures inside and on the outer faces, and breaks through
// faces that two runs share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plain_sweep.h"
#include "sheetflow/solver/row_pipeline.h"
#include "sheetflow/solver/run_independence.h"
#include "sheetflow/solver/sweeps.h"
#include "sweep_test_grid.h"

namespace sheetflow {
namespace {

using sweep_test::Lists;
using sweep_test::same_bits;
using sweep_test::Variant;

constexpr int kCols = 21, kRows = 15;
constexpr int kSteps = 10;

// The valid cells.
enum class Shape {
  open,   // the whole rectangle
  holes,  // two holes and a notch in the west edge, so lines hold several runs
};

bool valid(Shape shape, int i, int j) {
  if (i < 1 || i > kCols || j < 1 || j > kRows) return false;
  if (shape == Shape::open) return true;
  if (i >= 7 && i <= 9 && j >= 5 && j <= 7) return false;
  if (i >= 14 && i <= 15 && j >= 10 && j <= 13) return false;
  return !(i == 1 && j >= 3 && j <= 4);
}

// What a case holds beyond the ground and the water.
struct Features {
  bool cover = false;       // land cover on part of the cells
  bool structures = false;  // structures on inner and outer faces
  bool breaks = false;      // break records, some through shared faces
  // Ground at rest around a wet patch: depths of the minimum or less and no velocities,
  // with rain on a few cells inside the dry ground.
  bool mostly_dry = false;
  // One column run a cell shorter than its line, which leaves the face list of the row run
  // beside its end partly in the column runs.
  bool short_column = false;
};

// A structure whose gate opening (level of kind 3) stays positive.
void set_structure(Model& m, int fi, int fj, int code, double level, double width) {
  sweep_test::set_structure(m, fi, fj, code, level, width);
  m.a.face_level[2](fi, fj) = 0.2 + 0.05 * (code % 3);
}

// A random depth, with the edge values of the dry test and of the arithmetic among them.
double random_depth(std::mt19937& rng, double minimum_depth) {
  const double edge[] = {0.0,
                         -0.0,
                         std::numeric_limits<double>::denorm_min(),
                         -std::numeric_limits<double>::denorm_min(),
                         1e-310,
                         minimum_depth,
                         std::nextafter(minimum_depth, 1.0),
                         std::nextafter(minimum_depth, 0.0),
                         -0.002,
                         1.5 * minimum_depth};
  std::uniform_int_distribution<int> pick(0, 19);
  const int k = pick(rng);
  if (k < 10) return edge[k];
  std::uniform_real_distribution<double> shallow(0.0, 0.05), deep(0.05, 3.0);
  return k < 15 ? shallow(rng) : deep(rng);
}

// Sloping, uneven ground with random water on it; `seed` picks the water, the velocities and
// where the structures and breaks go.
Model make_case(Shape shape, Lists lists, Features f, unsigned seed) {
  std::mt19937 rng(seed);
  Model m;
  RunControl& rc = m.rc;
  sweep_test::set_plane_controls(rc);
  rc.dike_count = rc.dike_flag = f.breaks ? 5 : 0;
  if (rc.dike_count == 0) rc.dike_count = 1;
  sweep_test::fill_runs(m, kCols, kRows, lists,
                        [shape](int i, int j) { return valid(shape, i, j); });
  if (f.short_column) {
    constexpr int k = 5;
    m.a.NDYY(k, 2) -= 1;
    m.a.NVXX(k, 2) -= 2;
  }
  ModelArrays& a = m.a;
  a.depth_after_sweep.fill(rc.minimum_depth);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      // A cliff in the east makes steep faces; a dip in the middle a pool.
      a.Z(i, j) = 30.0 - 0.08 * i + 0.3 * std::sin(0.7 * j) - (i > 16 ? 3.0 : 0.0) -
                  ((i - 11) * (i - 11) + (j - 8) * (j - 8) < 6 ? 0.6 : 0.0);
      a.xman(i, j) = 0.03 + 0.002 * ((i * 7 + j) % 5);
      if (f.cover && (i + 2 * j) % 3 != 0 && j > 4) a.cover(i, j) = 0.05 * ((i + j) % 4);
      if (!valid(shape, i, j)) continue;
      a.lateral_inflow(i, j) = unit(rng) < 0.5 ? 0.0 : 2e-5 * unit(rng);
      // Dry patches in the south-west: wet/dry fronts.
      a.depth_after_sweep(i, j) =
          i < 6 && j < 6 && unit(rng) < 0.7 ? 0.0 : random_depth(rng, rc.minimum_depth);
    }
  }
  // Velocities as a previous step would leave them, some at the flow limit.
  std::uniform_real_distribution<double> speed(-0.8, 0.8);
  for (int j = 1; j <= kRows + 1; ++j) {
    for (int i = 1; i <= kCols + 1; ++i) {
      a.U(2 * i - 1, 2 * j) = unit(rng) < 0.1 ? rc.flow_limit : speed(rng);
      a.V(2 * i, 2 * j - 1) = unit(rng) < 0.1 ? -rc.flow_limit : speed(rng);
    }
  }
  if (f.mostly_dry) {
    const double at_rest[] = {rc.minimum_depth, 0.0, -0.0,
                              std::numeric_limits<double>::denorm_min(), 0.5 * rc.minimum_depth};
    for (int j = 0; j <= kRows + 2; ++j) {
      for (int i = 0; i <= kCols + 2; ++i) {
        const bool wet = i >= 8 && i <= 13 && j >= 4 && j <= 9;
        if (wet) continue;
        if (valid(shape, i, j))
          a.depth_after_sweep(i, j) = at_rest[(i * 3 + j) % 5 == 0 ? (i + j) % 5 : 0];
        a.lateral_inflow(i, j) = (i == 17 && j == 12) || (i == 3 && j == 13) ? 3e-5 : 0.0;
        // The faces the velocities above were given: i and j from 1 to kCols + 1, kRows + 1.
        const bool on_faces = i <= kCols + 1 && j <= kRows + 1;
        if (on_faces && i >= 1) a.U(2 * i - 1, 2 * std::max(j, 1)) = 0.0;
        if (on_faces && j >= 1) a.V(2 * std::max(i, 1), 2 * j - 1) = 0.0;
      }
    }
  }
  if (f.structures) {
    std::uniform_int_distribution<int> kind(1, 15);
    // A weir line and a line of openings on x faces, gates and orifices on y faces.
    for (int j = 2; j <= 12; ++j) set_structure(m, 2 * 4 + 1, 2 * j, 2, a.Z(4, j) + 0.05, 10.0);
    for (int j = 8; j <= 14; ++j) {
      set_structure(m, 2 * 11 + 1, 2 * j, kind(rng), a.Z(11, j) + 0.3, 6.0);
    }
    for (int i = 3; i <= 12; ++i) set_structure(m, 2 * i, 2 * 9 + 1, kind(rng), a.Z(i, 9), 4.0);
    // Outer faces: the east and south edges and around the first hole.
    for (int j = 1; j <= kRows; ++j) {
      if (lists == Lists::every_cell || j % 4 == 0) {
        set_structure(m, 2 * kCols + 1, 2 * j, kind(rng), a.Z(kCols, j) - 0.5, 10.0);
      }
    }
    for (int i = 4; i <= kCols; ++i) set_structure(m, 2 * i, 1, kind(rng), a.Z(i, 1) - 0.2, 10.0);
    for (int j = 1; j <= kRows; j += 5) set_structure(m, 1, 2 * j, kind(rng), a.Z(1, j), 10.0);
    for (int j = 5; j <= 7; ++j) set_structure(m, 2 * 6 + 1, 2 * j, 2, a.Z(6, j), 10.0);
    for (int i = 7; i <= 9; ++i) set_structure(m, 2 * i, 2 * 8 - 1, 4, 0.0, 10.0);
  }
  if (f.breaks) {
    // Through the north face of (4, 9), shared with row 10 and carrying a structure, the
    // east face of (10, 3) shared with column 11, the west face of the hole at (10, 6), two
    // faces of (18, 12), and a cell left of the solver index limit.
    const int table[5][7] = {{4, 9, 1, 4, 0, 0, 0},
                             {10, 3, 1, 3, 0, 0, 0},
                             {10, 6, 1, 1, 0, 0, 0},
                             {18, 12, 2, 2, 3, 0, 0},
                             {2, 10, 1, 2, 0, 0, 0}};
    for (int k = 1; k <= 5; ++k) {
      for (int e = 1; e <= 7; ++e) a.dike_table(k, e) = table[k - 1][e - 1];
      a.dike_value_x(k) = 0.2 * k;
      a.dike_value_y(k) = 0.15 * k;
    }
    if (f.structures) set_structure(m, 2 * 4, 2 * 9 + 1, 3, a.Z(4, 9), 4.0);
  }
  return m;
}

// Run-control variants that move the faces into the rarer branches.
const std::vector<Variant> kVariants = sweep_test::plane_variants({
    {"a step of 0.7 s", [](RunControl& rc) { rc.time_step = 0.7; }},
    {"uneven face depths, oblong cells",
     [](RunControl& rc) {
       rc.theta = 0.65;
       rc.cell_dx = 12.0;
       rc.cell_dy = 8.0;
     }},
});

// The fast paths of the solver, each on or off.
struct Switches {
  bool skip_copies;  // skip the depth copies where the runs hold the same cells
  bool plain_cells;  // the shorter path through plain cells and runs
  bool batched;      // batches across the march, blocks of plain runs
  VectorBuild build;
  int threads;
  bool skip_resting = true;  // leave the ground at rest alone
  bool by_rows = true;       // the sweeps a few rows at a time
};

std::string describe(const Switches& s) {
  return std::string("copies ") + (s.skip_copies ? "skipped" : "made") + ", plain path " +
         (s.plain_cells ? "on" : "off") + ", batches " + (s.batched ? "on" : "off") +
         (s.build == VectorBuild::avx2 ? ", AVX2" : ", baseline") + ", threads " +
         std::to_string(s.threads) + ", ground at rest " +
         (s.skip_resting ? "skipped" : "visited") + ", sweeps " +
         (s.by_rows ? "by rows" : "phase by phase");
}

// Every combination of the switches and builds, with the thread counts `thread_counts`.
std::vector<Switches> every_combination(std::initializer_list<int> thread_counts) {
  std::vector<VectorBuild> builds{VectorBuild::baseline};
  if (solver_detail::processor_has_avx2()) builds.push_back(VectorBuild::avx2);
  std::vector<Switches> all;
  for (const bool skip : {false, true}) {
    for (const bool plain : {false, true}) {
      for (const bool batched : {false, true}) {
        for (const VectorBuild build : builds) {
          for (const int threads : thread_counts) {
            for (const bool by_rows : {false, true}) {
              all.push_back({skip, plain, batched, build, threads, true, by_rows});
              // Every path skips the ground at rest; visiting it is compared once per build,
              // thread count and traversal, with the other fast paths on.
              if (skip && plain && batched) {
                all.push_back({skip, plain, batched, build, threads, false, by_rows});
              }
            }
          }
        }
      }
    }
  }
  return all;
}

void apply(const Switches& s, Model& m, SweepWorkspace& tables) {
  m.options.threads = s.threads;
  if (!s.skip_copies) tables.runs_hold_same_cells = false;
  if (!s.plain_cells) {
    for (int j = tables.open.lo2(); j <= tables.open.hi2(); ++j) {
      for (int i = tables.open.lo1(); i <= tables.open.hi1(); ++i) tables.open(i, j).plain = false;
    }
    tables.row_run_plain.fill(0);
    tables.column_run_plain.fill(0);
  }
  tables.batched_paths = s.batched;
  tables.vector_build = s.build;
  tables.skip_resting_ground = s.skip_resting;
  tables.rows_pipelined = s.by_rows ? RowsPipelined::always : RowsPipelined::never;
}

// The first cell (or face slot) whose bits differ, for the failure message.
template <class T>
std::string first_difference(const Grid2<T>& a, const Grid2<T>& b) {
  for (int j = a.lo2(); j <= a.hi2(); ++j) {
    for (int i = a.lo1(); i <= a.hi1(); ++i) {
      if (std::memcmp(&a(i, j), &b(i, j), sizeof(T)) != 0) {
        std::ostringstream text;
        text << "at (" << i << ", " << j << "): " << std::setprecision(17) << a(i, j) << " vs "
             << b(i, j);
        return text.str();
      }
    }
  }
  return "";
}

// Face level 1 of every face, as the sweeps raise it.
Grid2<double> face_level_1(const Model& m) {
  const SparseFaceArray& level = m.a.face_level[0];
  Grid2<double> g(1, 2 * m.rc.ncols + 3, 1, 2 * m.rc.nrows + 3, 0.0);
  for (int j = g.lo2(); j <= g.hi2(); ++j) {
    for (int i = g.lo1(); i <= g.hi1(); ++i) g(i, j) = level(i, j);
  }
  return g;
}

// Every array the sweeps write, bit for bit. depth_at_entry is compared where the solver
// keeps it: when it skips the copies, the second depth pass reads the start depths where
// the march left them.
void expect_same_state(const Model& plain, const Model& fast, bool entry_depths) {
  auto check = [](const char* name, const auto& want, const auto& got) {
    EXPECT_TRUE(same_bits(want, got)) << name << " differs " << first_difference(want, got);
  };
  check("D", plain.a.D, fast.a.D);
  check("depth_after_sweep", plain.a.depth_after_sweep, fast.a.depth_after_sweep);
  if (entry_depths) check("depth_at_entry", plain.a.depth_at_entry, fast.a.depth_at_entry);
  check("U", plain.a.U.slots(), fast.a.U.slots());
  check("V", plain.a.V.slots(), fast.a.V.slots());
  check("x face codes", plain.a.face_code.x.slots(), fast.a.face_code.x.slots());
  check("y face codes", plain.a.face_code.y.slots(), fast.a.face_code.y.slots());
  check("face level 1", face_level_1(plain), face_level_1(fast));
}

bool all_finite(const Grid2<double>& g) {
  for (int j = g.lo2(); j <= g.hi2(); ++j) {
    for (int i = g.lo1(); i <= g.hi1(); ++i) {
      if (!std::isfinite(g(i, j))) return false;
    }
  }
  return true;
}

struct Layout {
  const char* name;
  Shape shape;
  Lists lists;
  Features features;
  unsigned seed;  // of the water, the velocities and the structure kinds
};

// Runs every layout, variant and seed through the plain sweep once and through the solver
// with every combination of switches.
void compare_everything(const std::vector<Layout>& layouts) {
  // Threads share out whole runs, so what they could get wrong depends on where the runs
  // meet (structures and breaks on shared faces, the lists), not on the run-control values:
  // several threads run the first variant of every layout, one thread all of them. Each
  // parallel sweep of these small grids costs more in starting and joining threads than in
  // work, which keeps the test to seconds.
  const std::vector<Switches> with_threads = every_combination({1, 2, 3});
  const std::vector<Switches> one_thread = every_combination({1});
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(std::string(layout.name) + ", seed " + std::to_string(layout.seed));
    for (const Variant& variant : kVariants) {
      SCOPED_TRACE(variant.name);
      {
        Model plain = make_case(layout.shape, layout.lists, layout.features, layout.seed);
        variant.change(plain.rc);
        const Model start = plain;
        for (int s = 0; s < kSteps; ++s) {
          plain_sweep::sweep_x(plain);
          plain_sweep::sweep_y(plain);
        }
        // A state that has blown up compares nothing: its NaNs differ only in their signs.
        ASSERT_TRUE(all_finite(plain.a.D)) << "the case blows up";
        const bool first = &variant == &kVariants[0];
        for (const Switches& sw : first ? with_threads : one_thread) {
          SCOPED_TRACE(describe(sw));
          Model fast = start;
          SweepWorkspace tables = build_sweep_tables(fast);
          // Where the runs do not hold the same cells the copies are always made.
          if (sw.skip_copies && !tables.runs_hold_same_cells) continue;
          const bool copies_skipped = sw.skip_copies;
          apply(sw, fast, tables);
          for (int s = 0; s < kSteps; ++s) {
            sweep_x(fast, tables);
            sweep_y(fast, tables);
          }
          expect_same_state(plain, fast, !copies_skipped);
          if (::testing::Test::HasFailure()) return;  // one combination's report is enough
        }
      }
    }
  }
}

// Plain layouts: every cell fully open, no structures, breaks only near the edges, so that
// the plain paths, the plain blocks of runs and the batches carry most of the work.
TEST(SweepDifferential, PlainGroundMatchesThePlainSweep) {
  const Features mostly_dry{false, false, false, true};
  compare_everything(
      {{"open, every cell", Shape::open, Lists::every_cell, {}, 1u},
       {"open, edge cut", Shape::open, Lists::edge_cut, {}, 2u},
       {"holes, edge cut", Shape::holes, Lists::edge_cut, {}, 1u},
       {"open, every cell, mostly dry", Shape::open, Lists::every_cell, mostly_dry, 2u},
       {"holes, edge cut, mostly dry", Shape::holes, Lists::edge_cut, mostly_dry, 1u},
       {"open, cut at the east edge only", Shape::open, Lists::east_cut, {}, 1u},
       {"holes, cut at the north edge only", Shape::holes, Lists::north_cut, {}, 2u},
       {"open, edge cut, a column run shorter",
        Shape::open,
        Lists::edge_cut,
        {false, false, false, false, true},
        1u}});
}

// Cover, structures inside and on the outer faces, breaks through shared faces.
TEST(SweepDifferential, StructuresBreaksAndCoverMatchThePlainSweep) {
  const Features all{true, true, true, false};
  compare_everything({{"holes, every cell, all features", Shape::holes, Lists::every_cell, all, 3u},
                      {"holes, every cell, all features", Shape::holes, Lists::every_cell, all, 4u},
                      {"holes, edge cut, all features", Shape::holes, Lists::edge_cut, all, 3u},
                      {"open, every cell, cover and breaks",
                       Shape::open,
                       Lists::every_cell,
                       {true, false, true},
                       4u},
                      {"holes, every cell, all features, mostly dry",
                       Shape::holes,
                       Lists::every_cell,
                       {true, true, true, true},
                       3u}});
}

// The states really reach the branches the comparison is meant to cover: both paths of the
// solver's tables are taken, water moves through the structure faces, break codes are
// cleared, and some faces end at the flow limit.
TEST(SweepDifferential, TheCasesReachTheirBranches) {
  Model m = make_case(Shape::holes, Lists::every_cell, {true, true, true}, 3u);
  const SweepWorkspace tables = build_sweep_tables(m);
  EXPECT_TRUE(tables.runs_independent);
  EXPECT_TRUE(tables.runs_hold_same_cells);
  int plain = 0, cells = 0;
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      if (!valid(Shape::holes, i, j)) continue;
      ++cells;
      plain += tables.open(i, j).plain ? 1 : 0;
    }
  }
  EXPECT_GT(plain, 10);
  EXPECT_LT(plain, cells - 10);
  for (int s = 0; s < kSteps; ++s) {
    plain_sweep::sweep_x(m);
    plain_sweep::sweep_y(m);
  }
  EXPECT_EQ(m.a.face_code(2 * 4, 2 * 9 + 1), 0);
  EXPECT_EQ(m.a.face_code(2 * 10 + 1, 2 * 3), 0);
  double east = 0.0, south = 0.0;
  for (int j = 1; j <= kRows; ++j) east += std::fabs(m.a.U(2 * kCols + 1, 2 * j));
  for (int i = 1; i <= kCols; ++i) south += std::fabs(m.a.V(2 * i, 1));
  EXPECT_GT(east, 0.0);
  EXPECT_GT(south, 0.0);

  Model open = make_case(Shape::open, Lists::edge_cut, {}, 1u);
  const SweepWorkspace open_tables = build_sweep_tables(open);
  // Runs cut at the edges as gridprep cuts them hold different cells, yet the faces across
  // the runs read the march's depths where it left them, without the copy after the march.
  EXPECT_TRUE(open_tables.runs_independent);
  EXPECT_FALSE(open_tables.runs_hold_same_cells);
  EXPECT_TRUE(open_tables.march_depths_stay_in_D);
  EXPECT_EQ(open_tables.list_in_column_runs(open.rc.NU), 0);  // the last row's run
  EXPECT_EQ(open_tables.list_in_column_runs(1), 1);
  // A column run one cell shorter leaves the run of its row partly outside the column runs:
  // the copy after the march is kept.
  Model partly = make_case(Shape::open, Lists::edge_cut, {}, 1u);
  partly.a.NDYY(5, 2) -= 1;
  partly.a.NVXX(5, 2) -= 2;
  const SweepWorkspace partly_tables = build_sweep_tables(partly);
  EXPECT_TRUE(partly_tables.runs_independent);
  EXPECT_FALSE(partly_tables.march_depths_stay_in_D);
  // Which traversal each kind of lists takes: by rows wherever every face list of the row runs
  // lies wholly inside or wholly outside the column runs, phase by phase with the copies after
  // the march where one does not.
  struct Traversal {
    Shape shape;
    Lists lists;
    bool short_column, same_cells, by_rows;
  };
  const Traversal traversals[] = {{Shape::open, Lists::every_cell, false, true, true},
                                  {Shape::holes, Lists::every_cell, false, true, true},
                                  {Shape::open, Lists::edge_cut, false, false, true},
                                  {Shape::holes, Lists::edge_cut, false, false, true},
                                  {Shape::open, Lists::east_cut, false, false, true},
                                  {Shape::holes, Lists::north_cut, false, false, true},
                                  {Shape::open, Lists::edge_cut, true, false, false}};
  for (const Traversal& t : traversals) {
    SCOPED_TRACE(static_cast<int>(&t - traversals));
    Model lists = make_case(t.shape, t.lists, {false, false, false, false, t.short_column}, 1u);
    const SweepWorkspace lists_tables = build_sweep_tables(lists);
    EXPECT_TRUE(lists_tables.runs_independent);
    EXPECT_EQ(lists_tables.runs_hold_same_cells, t.same_cells);
    EXPECT_EQ(lists_tables.march_depths_stay_in_D, t.by_rows);
    EXPECT_EQ(solver_detail::runs_allow_sweeps_by_rows(lists, lists_tables, 3), t.by_rows);
  }
  int plain_rows = 0, plain_columns = 0;
  for (int k = 1; k <= open.rc.NDX1; ++k) plain_rows += open_tables.row_run_plain(k);
  for (int k = 1; k <= open.rc.NDY1; ++k) plain_columns += open_tables.column_run_plain(k);
  EXPECT_GT(plain_rows, 3);
  EXPECT_GT(plain_columns, 3);

  // In the mostly dry cases the sweeps leave most of the ground alone, once the cells of
  // negative zero depth among it, which the sweeps do not take for ground at rest, are +0.
  for (const Shape shape : {Shape::open, Shape::holes}) {
    Model dry = make_case(shape, Lists::every_cell, {false, false, false, true}, 2u);
    Grid2<double>& h = dry.a.depth_after_sweep;
    for (int j = h.lo2(); j <= h.hi2(); ++j) {
      for (int i = h.lo1(); i <= h.hi1(); ++i) {
        if (h(i, j) == 0.0) h(i, j) = 0.0;
      }
    }
    SweepWorkspace dry_tables = build_sweep_tables(dry);
    for (int s = 0; s < 2; ++s) {
      sweep_x(dry, dry_tables);
      sweep_y(dry, dry_tables);
    }
    const RestingGround& g = dry_tables.resting;
    ASSERT_TRUE(g.known);
    long visited = 0;
    for (std::size_t j = 0; j < g.row_from.size(); ++j) {
      visited += std::max(0, g.row_to[j] - g.row_from[j] + 1);
    }
    EXPECT_LT(visited, static_cast<long>(kCols + 3) * (kRows + 3) / 2);
  }
}

}  // namespace
}  // namespace sheetflow
