// The sweeps share their runs among threads without changing a bit of any result, and fall
// back to one thread for run lists whose runs could touch each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sheetflow/solver/run_independence.h"
#include "sheetflow/solver/sweeps.h"
#include "sweep_test_grid.h"

namespace sheetflow {
namespace {

using sweep_test::Lists;
using sweep_test::same_bits;
using sweep_test::set_structure;

constexpr int kCols = 23, kRows = 17;

// The valid cells: with holes, or the whole rectangle.
enum class Shape { holes, open };

bool valid(int i, int j, Shape shape = Shape::holes) {
  if (i < 1 || i > kCols || j < 1 || j > kRows) return false;
  if (shape == Shape::open) return true;
  // Two holes, so that rows and columns hold several runs, and a notch in the west edge.
  if (i >= 8 && i <= 10 && j >= 5 && j <= 7) return false;
  if (i >= 15 && i <= 16 && j >= 11 && j <= 14) return false;
  return !(i == 1 && j >= 3 && j <= 4);
}

// Cover on every cell but one in four, only on a patch in the south, which leaves most
// cells fully open, or nowhere.
enum class Cover { everywhere, patch, none };

// Sloping, uneven ground with dry and wet patches, rain, cover, structures inside and on the
// outer faces, and break records through faces that two rows or two columns share. With
// edge-cut lists the structures on the east and south edges stay away from the cells at the
// north and east edges, which lie in a run of one direction only.
//
// The open shape has no holes and no structures, and its break records lie in the first row
// and column: most of its runs are plain.
Model make_case(int threads, Lists lists = Lists::every_cell, Cover cover = Cover::everywhere,
                Shape shape = Shape::holes) {
  Model m;
  m.options.threads = threads;
  RunControl& rc = m.rc;
  sweep_test::set_plane_controls(rc);
  rc.dike_count = rc.dike_flag = 4;
  sweep_test::fill_runs(m, kCols, kRows, lists,
                        [shape](int i, int j) { return valid(i, j, shape); });
  ModelArrays& a = m.a;
  a.depth_after_sweep.fill(rc.minimum_depth);
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      a.Z(i, j) = 30.0 - 0.08 * i + 0.3 * std::sin(0.7 * j) - (i > 18 ? 3.0 : 0.0);
      a.xman(i, j) = 0.03 + 0.002 * ((i * 7 + j) % 5);
      if (cover == Cover::everywhere) {
        a.cover(i, j) = 0.05 * ((i + 2 * j) % 4);
      } else if (cover == Cover::patch) {
        const bool in_patch = i >= 12 && i <= 14 && j >= 3 && j <= 6;
        a.cover(i, j) = in_patch ? 0.05 * (1 + (i + 2 * j) % 4) : 0.0;
      }
      if (!valid(i, j, shape)) continue;
      a.lateral_inflow(i, j) = ((i + j) % 3) * 1e-5;
      a.depth_after_sweep(i, j) = (i + j) % 4 == 0 ? 0.0 : 0.05 * ((i * j) % 9);
    }
  }
  if (shape == Shape::open) {
    const int table[4][7] = {
        {1, 1, 1, 4, 0, 0, 0}, {2, 1, 1, 3, 0, 0, 0}, {1, 2, 1, 4, 0, 0, 0}, {3, 1, 2, 2, 3, 0, 0}};
    for (int k = 1; k <= 4; ++k) {
      for (int e = 1; e <= 7; ++e) a.dike_table(k, e) = table[k - 1][e - 1];
      a.dike_value_x(k) = 0.2 * k;
      a.dike_value_y(k) = 0.15 * k;
    }
    return m;
  }
  // A weir wall and an opening line on x faces, gates with orifices on y faces.
  for (int j = 2; j <= 12; ++j) set_structure(m, 2 * 5 + 1, 2 * j, 2, a.Z(5, j) + 0.05, 10.0);
  for (int j = 9; j <= 15; ++j) set_structure(m, 2 * 12 + 1, 2 * j, 1, a.Z(12, j) + 0.5, 6.0);
  for (int i = 3; i <= 13; ++i) set_structure(m, 2 * i, 2 * 9 + 1, 10, 0.3, 4.0);
  // Open outer faces: the east edge, the south edge and the faces around the first hole.
  const int edge_gap = lists == Lists::edge_cut ? 3 : 0;
  if (lists == Lists::every_cell) {
    for (int j = 1; j <= kRows; ++j) set_structure(m, 2 * kCols + 1, 2 * j, 1, 100.0, 10.0);
  }
  for (int i = 4; i <= kCols - edge_gap; ++i) set_structure(m, 2 * i, 1, 5, 100.0, 10.0);
  for (int j = 5; j <= 7; ++j) set_structure(m, 2 * 7 + 1, 2 * j, 2, a.Z(7, j), 10.0);
  for (int i = 8; i <= 10; ++i) set_structure(m, 2 * i, 2 * 8 - 1, 4, 0.0, 10.0);
  // Breaks: through the north face of (4, 9), which carries a gate shared with row 10, through
  // the east face of (11, 3) shared with column 12, through the west face of the hole at
  // (11, 6) and through two faces of (20, 15).
  const int table[4][7] = {{4, 9, 1, 4, 0, 0, 0},
                           {11, 3, 1, 3, 0, 0, 0},
                           {11, 6, 1, 1, 0, 0, 0},
                           {20, 15, 2, 2, 3, 0, 0}};
  for (int k = 1; k <= 4; ++k) {
    for (int e = 1; e <= 7; ++e) a.dike_table(k, e) = table[k - 1][e - 1];
    a.dike_value_x(k) = 0.2 * k;
    a.dike_value_y(k) = 0.15 * k;
  }
  return m;
}

// The state the sweeps leave: depths, velocities, structure codes and raised face levels,
// compared bit for bit. depth_at_entry is the sweeps' scratch, compared where both runs
// keep it.
void expect_same_state(const Model& left, const Model& right, bool with_entry_depths) {
  EXPECT_TRUE(same_bits(left.a.D, right.a.D));
  EXPECT_TRUE(same_bits(left.a.depth_after_sweep, right.a.depth_after_sweep));
  if (with_entry_depths) {
    EXPECT_TRUE(same_bits(left.a.depth_at_entry, right.a.depth_at_entry));
  }
  EXPECT_TRUE(same_bits(left.a.U, right.a.U));
  EXPECT_TRUE(same_bits(left.a.V, right.a.V));
  EXPECT_TRUE(same_bits(left.a.face_code, right.a.face_code));
  EXPECT_TRUE(left.a.face_level[0] == right.a.face_level[0]);
}

void run_steps(Model& m) {
  for (int step = 0; step < 30; ++step) {
    sweep_x(m);
    sweep_y(m);
  }
}

TEST(SweepThreads, EveryThreadCountGivesTheSameBits) {
  for (const Lists lists : {Lists::every_cell, Lists::edge_cut}) {
    SCOPED_TRACE(lists == Lists::every_cell ? "every cell in both directions" : "edge cut");
    Model one = make_case(1, lists);
    // Both layouts march in parallel: the second through cells of one direction only.
    const solver_detail::RunLists runs = solver_detail::examine_run_lists(one);
    ASSERT_TRUE(runs.independent);
    EXPECT_EQ(runs.same_cells, lists == Lists::every_cell);
    run_steps(one);
    // The case moves water through every kind of face it has.
    EXPECT_EQ(one.a.face_code(2 * 4, 2 * 9 + 1), 0);
    EXPECT_EQ(one.a.face_code(2 * 11 + 1, 2 * 3), 0);
    double east = 0.0, south = 0.0;
    for (int j = 1; j <= kRows; ++j) east += std::fabs(one.a.U(2 * kCols + 1, 2 * j));
    for (int i = 1; i <= kCols; ++i) south += std::fabs(one.a.V(2 * i, 1));
    if (lists == Lists::every_cell) {
      EXPECT_GT(east, 0.0);
    }
    EXPECT_GT(south, 0.0);
    for (const int threads : {2, 3}) {
      SCOPED_TRACE(threads);
      Model many = make_case(threads, lists);
      run_steps(many);
      expect_same_state(one, many, true);
    }
  }
}

// Where the row and column runs hold the same cells, a sweep skips the copies of the start
// and march depths (the cross update reads the march depths where the march left them), and
// updates the faces across the x march along the rows rather than by blocks of columns.
// Forcing the copies and the blocks on must change no bit of the result, structures and
// breaks included.
TEST(SweepThreads, SkippingTheDepthCopiesChangesNoBit) {
  auto run = [](bool copies, int threads) {
    Model m = make_case(threads, Lists::every_cell);
    SweepWorkspace tables = build_sweep_tables(m);
    EXPECT_TRUE(tables.runs_hold_same_cells);
    if (copies) tables.runs_hold_same_cells = false;
    for (int step = 0; step < 30; ++step) {
      sweep_x(m, tables);
      sweep_y(m, tables);
    }
    return m;
  };
  const Model copied = run(true, 1);
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const Model skipped = run(false, threads);
    expect_same_state(copied, skipped, false);
  }
}

// Plain cells take a shorter path through the march and the second depth pass, and runs of
// plain cells take it throughout. Turning it off must change no bit, in a case where plain cells
// border cover, holes, structures and breaks, with either kind of run lists and on one or two
// threads.
TEST(SweepThreads, ThePlainCellPathChangesNoBit) {
  // Lines of n shallow wet cells from (i, j) in direction (di, dj) among dry cells: a pair
  // has a wet face whose six neighbouring faces are dry; in a line of three, the second face
  // is wet with a wet face behind it.
  auto wet_line = [](Model& m, int i, int j, int di, int dj, int n) {
    for (int k = -1; k <= n; ++k) {
      for (int s = -1; s <= 1; ++s) {
        m.a.depth_after_sweep(i + k * di + s * dj, j + k * dj + s * di) =
            k < 0 || k == n || s != 0 ? 0.0 : 0.0015;
      }
    }
  };
  auto run = [&](Lists lists, bool plain_path, int threads, double theta) {
    Model m = make_case(threads, lists, Cover::patch);
    m.rc.theta = theta;
    wet_line(m, 3, 13, 1, 0, 2);
    wet_line(m, 3, 16, 1, 0, 3);
    wet_line(m, 19, 3, 0, 1, 2);
    wet_line(m, 21, 8, 0, 1, 3);
    SweepWorkspace tables = build_sweep_tables(m);
    int plain = 0, cells = 0;
    for (int j = 1; j <= kRows; ++j) {
      for (int i = 1; i <= kCols; ++i) {
        if (!valid(i, j)) continue;
        ++cells;
        if (tables.open(i, j).plain) ++plain;
        if (!plain_path) tables.open(i, j).plain = false;
      }
    }
    // Both paths are taken, and some runs are plain throughout.
    EXPECT_GT(plain, cells / 2);
    EXPECT_LT(plain, cells - 40);
    int plain_rows = 0, plain_columns = 0;
    for (int k = 1; k <= m.rc.NDX1; ++k) plain_rows += tables.row_run_plain(k);
    for (int k = 1; k <= m.rc.NDY1; ++k) plain_columns += tables.column_run_plain(k);
    EXPECT_GE(plain_columns, 1);
    // With every cell in both directions each row ends at a structure on the east edge.
    if (lists == Lists::edge_cut) {
      EXPECT_GE(plain_rows, 1);
    }
    if (!plain_path) {
      tables.row_run_plain.fill(0);
      tables.column_run_plain.fill(0);
    }
    for (int step = 0; step < 30; ++step) {
      sweep_x(m, tables);
      sweep_y(m, tables);
    }
    return m;
  };
  // A face depth weights its two cells by theta and 1 - theta: with theta other than 1/2 a
  // face depth worked out from the wrong side differs.
  for (const double theta : {0.5, 0.65}) {
    SCOPED_TRACE(theta);
    for (const Lists lists : {Lists::every_cell, Lists::edge_cut}) {
      SCOPED_TRACE(lists == Lists::every_cell ? "every cell in both directions" : "edge cut");
      const Model general = run(lists, false, 1, theta);
      for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        expect_same_state(general, run(lists, true, threads, theta), true);
      }
    }
  }
}

// The faces across the march are updated a batch of a row at a time, and the marches take
// blocks of plain runs side by side a step at a time, with vector instructions where the
// processor has them. Going one face or cell at a time must change no bit, with either kind
// of run lists, on one or two threads, and whichever branch the faces and cells take: the
// case as made has dry cells, wet faces among dry ones, structures and steep ground; the
// variants add very deep water, velocities at the flow limit, flow fast enough to cross a
// small cell in a step, ground that is nowhere steep (where the batches set almost every face
// themselves), and face depths that weight their cells unevenly.
TEST(SweepThreads, TheBatchedPathsChangeNoBit) {
  const std::vector<sweep_test::Variant> variants =
      sweep_test::plane_variants({{"uneven face depths", [](RunControl& rc) { rc.theta = 0.65; }}});
  // With holes: cover only on a patch, and the south-edge structures and the break record in
  // the east moved away from columns 19 to 23, so that with edge-cut lists those columns' runs
  // are plain, side by side and over the same rows: the last block of column runs. The open
  // shape has plain blocks of runs in both directions, and blocks that hold a run with breaks.
  // In both, among the plain blocks, pairs of shallow wet cells among dry ones along each
  // direction (a wet face whose six neighbouring faces are dry), water deep enough for the
  // transport term to be left out while it is slow, and a pool at rest in a pit, behind a ring
  // of higher dry ground and without rain: its level is flat, so its inner faces have no slope
  // at all and keep no velocity.
  auto make = [](Shape shape, Lists lists, int threads) {
    Model m = shape == Shape::holes ? make_case(threads, lists, Cover::patch)
                                    : make_case(threads, lists, Cover::none, Shape::open);
    if (shape == Shape::holes) {
      for (int i = 17; i <= kCols; ++i) m.a.face_code(2 * i, 1) = 0;
      m.a.dike_table(4, 1) = 2;
    }
    Grid2<double>& h = m.a.depth_after_sweep;
    for (int i = 19; i <= 21; ++i) {
      for (int j = 3; j <= 8; ++j) h(i, j) = 0.0;
    }
    h(20, 5) = h(20, 6) = 0.0015;
    if (shape == Shape::open) {
      for (int i = 9; i <= 12; ++i) {
        for (int j = 10; j <= 12; ++j) h(i, j) = 0.0;
      }
      h(10, 11) = h(11, 11) = 0.0015;
    }
    for (int j = 9; j <= 10; ++j) h(22, j) = 2.5;
    for (int i = 19; i <= 23; ++i) {
      for (int j = 12; j <= 16; ++j) {
        const bool pool = i > 19 && i < 23 && j > 12 && j < 16;
        m.a.Z(i, j) = pool ? 20.0 : 40.0;
        h(i, j) = pool ? 0.3 : 0.0;
        m.a.lateral_inflow(i, j) = 0.0;
      }
    }
    return m;
  };
  // The blocks of plain runs side by side are there.
  auto expect_plain_block = [](const Array1<int>& line, const Grid2<int>& ends,
                               const Array1<std::uint8_t>& plain, int k0, int k1) {
    for (int k = k0; k <= k1; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(line(k), line(k0) + (k - k0));
      EXPECT_EQ(ends(k, 1), ends(k0, 1));
      EXPECT_EQ(ends(k, 2), ends(k0, 2));
      EXPECT_EQ(plain(k), 1);
    }
  };
  {
    Model m = make(Shape::holes, Lists::edge_cut, 1);
    const SweepWorkspace tables = build_sweep_tables(m);
    ASSERT_EQ(m.rc.NDY1, 29);
    EXPECT_EQ(m.a.NDY(25), 19);
    expect_plain_block(m.a.NDY, m.a.NDYY, tables.column_run_plain, 25, 29);
  }
  {
    Model m = make(Shape::open, Lists::edge_cut, 1);
    const SweepWorkspace tables = build_sweep_tables(m);
    ASSERT_EQ(m.rc.NDX1, kRows);
    ASSERT_EQ(m.rc.NDY1, kCols);
    expect_plain_block(m.a.NDX, m.a.NDXX, tables.row_run_plain, 9, 16);
    expect_plain_block(m.a.NDY, m.a.NDYY, tables.column_run_plain, 9, 16);
    expect_plain_block(m.a.NDY, m.a.NDYY, tables.column_run_plain, 17, 23);
    EXPECT_EQ(tables.row_run_plain(1), 0);
    EXPECT_EQ(tables.column_run_plain(1), 0);
  }
  for (const sweep_test::Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    auto run = [&](Shape shape, Lists lists, bool batched, int threads) {
      Model m = make(shape, lists, threads);
      variant.change(m.rc);
      SweepWorkspace tables = build_sweep_tables(m);
      tables.batched_paths = batched;
      for (int step = 0; step < 30; ++step) {
        sweep_x(m, tables);
        sweep_y(m, tables);
      }
      return m;
    };
    for (const Shape shape : {Shape::holes, Shape::open}) {
      SCOPED_TRACE(shape == Shape::holes ? "with holes" : "open");
      for (const Lists lists : {Lists::every_cell, Lists::edge_cut}) {
        SCOPED_TRACE(lists == Lists::every_cell ? "every cell in both directions" : "edge cut");
        const Model one_at_a_time = run(shape, lists, false, 1);
        for (const int threads : {1, 2}) {
          SCOPED_TRACE(threads);
          expect_same_state(one_at_a_time, run(shape, lists, true, threads), true);
        }
      }
    }
  }
}

// A cell is plain when every open fraction its fluxes use is 1, it has no break record and
// no structure on its faces.
TEST(SweepThreads, PlainCells) {
  struct Case {
    const char* name;
    void (*change)(Model&);
    int i, j;
    bool plain;
  };
  const Case cases[] = {
      {"fully open among fully open cells", [](Model&) {}, 4, 13, true},
      {"covered itself", [](Model& m) { m.a.cover(4, 13) = 0.1; }, 4, 13, false},
      {"a covered neighbour", [](Model& m) { m.a.cover(4, 14) = 0.1; }, 4, 13, false},
      {"a covered neighbour in its run", [](Model& m) { m.a.cover(13, 12) = 0.1; }, 14, 12, false},
      {"a covered neighbour beyond the end of its runs, whose fraction it does not use",
       [](Model& m) { m.a.cover(15, 12) = 0.1; }, 14, 12, true},
      {"a structure on its north face", [](Model& m) { set_structure(m, 8, 27, 2, 30.0, 10.0); }, 4,
       13, false},
      {"a structure on its west face", [](Model& m) { set_structure(m, 7, 26, 2, 30.0, 10.0); }, 4,
       13, false},
      {"a structure on its east face", [](Model& m) { set_structure(m, 9, 26, 2, 30.0, 10.0); }, 4,
       13, false},
      {"a structure on its south face", [](Model& m) { set_structure(m, 8, 25, 2, 30.0, 10.0); }, 4,
       13, false},
      {"a break record",
       [](Model& m) {
         m.a.dike_table(1, 1) = 4;
         m.a.dike_table(1, 2) = 13;
       },
       4, 13, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Model m = make_case(1, Lists::every_cell, Cover::patch);
    t.change(m);
    EXPECT_EQ(build_sweep_tables(m).open(t.i, t.j).plain, t.plain);
  }
}

TEST(SweepThreads, RunListsThatCouldTouchRunOnOneThread) {
  struct Case {
    const char* name;
    void (*change)(Model&);
    bool independent;
  };
  const Case cases[] = {
      {"lists of the valid cells", [](Model&) {}, true},
      {"a row run split in two", [](Model& m) { m.a.NDXX(1, 2) = 10; }, false},
      {"two row runs over one cell", [](Model& m) { m.a.NDXX(6, 1) = 7; }, false},
      {"a column run past the grid", [](Model& m) { m.a.NDYY(1, 2) = kRows + 1; }, false},
      {"a column run shorter than its column, no structure near the cell it leaves out",
       [](Model& m) {
         m.a.NDYY(1, 1) = 2;
         m.a.NVXX(1, 1) = 5;
       },
       true},
      {"a column run shorter than its column, a structure on the face it leaves out",
       [](Model& m) {
         m.a.NDYY(1, 1) = 2;
         m.a.NVXX(1, 1) = 5;
         set_structure(m, 2 * 1, 2 * 1 + 1, 2, 30.0, 10.0);
       },
       false},
      {"an interior face list off its run", [](Model& m) { m.a.NVXX(3, 2) -= 2; }, false},
      {"fewer face lists than runs", [](Model& m) { m.rc.NU -= 1; }, false},
      {"a reversed row run", [](Model& m) { std::swap(m.a.NDXX(1, 1), m.a.NDXX(1, 2)); }, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Model m = make_case(2);
    t.change(m);
    EXPECT_EQ(solver_detail::runs_are_independent(m), t.independent);
  }
}

// Cells in a run of one direction only keep the runs independent unless a march could write
// a face that a run of the other direction reads: a structure on a face of such a cell or of
// its neighbour, or a break record there.
TEST(SweepThreads, CellsOfOneDirectionOnlyRunInParallelWhenPlain) {
  struct Case {
    const char* name;
    void (*change)(Model&);
    bool independent;
  };
  const Case cases[] = {
      {"no structure or break near the edge cells", [](Model&) {}, true},
      {"a structure on the east face of an edge cell",
       [](Model& m) { set_structure(m, 2 * kCols + 1, 2 * 6, 1, 100.0, 10.0); }, false},
      {"a structure on a face of an edge cell's neighbour",
       [](Model& m) { set_structure(m, 2 * 5, 2 * (kRows - 1) - 1, 2, 30.0, 10.0); }, false},
      {"a structure two cells from the edge",
       [](Model& m) { set_structure(m, 2 * 5, 2 * (kRows - 2) - 1, 2, 30.0, 10.0); }, true},
      {"a break record at an edge cell",
       [](Model& m) {
         for (int e = 1; e <= 7; ++e) m.a.dike_table(1, e) = 0;
         m.a.dike_table(1, 1) = 6;
         m.a.dike_table(1, 2) = kRows;
         m.a.dike_table(1, 3) = 1;
         m.a.dike_table(1, 4) = 2;
       },
       false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Model m = make_case(2, Lists::edge_cut);
    t.change(m);
    const solver_detail::RunLists runs = solver_detail::examine_run_lists(m);
    EXPECT_FALSE(runs.same_cells);
    EXPECT_EQ(runs.independent, t.independent);
  }
}

}  // namespace
}  // namespace sheetflow
