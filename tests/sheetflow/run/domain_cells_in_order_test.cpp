#include "sheetflow/run/domain_cells_in_order.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "hand_made_model.h"
#include "sheetflow/domain_cells.h"

namespace sheetflow {
namespace {

using testing::make_model;
using testing::ColumnRun;
using testing::set_column_runs;

struct Visit {
  int I, J;
  double value;
  bool operator==(const Visit&) const = default;
};

// Every cell is used with its own value, in the order of for_each_domain_cell, and loaded once
// per visit: whatever a sum or a search over the used values gives is then the same, bit for
// bit, on any number of threads. The layouts hold blocks of runs of different lengths and rows, runs out of column order,
// empty runs, a cell in two runs and a last block of fewer runs than the others.
TEST(DomainCellsInOrder, UsesEveryVisitInTheColumnRunOrder) {
  std::vector<ColumnRun> plane;
  for (int I = 1; I <= 19; ++I) plane.push_back({I, 1, 12});
  std::vector<ColumnRun> ragged;
  for (int I = 1; I <= 19; ++I) ragged.push_back({20 - I, (I * 5) % 7 + 1, (I * 3) % 11 + 2});
  const struct {
    const char* name;
    std::vector<ColumnRun> runs;
  } cases[] = {
      {"plane, 19 runs", plane},
      {"ragged, out of column order, empty runs", ragged},
      {"holes and a cell in two runs", {{3, 1, 3}, {1, 1, 3}, {2, 3, 3}, {2, 1, 1}, {1, 2, 12}}},
      {"runs far apart", {{1, 1, 2}, {2, 11, 12}, {3, 5, 5}}},
      {"one run", {{4, 2, 9}}},
      {"no cell", {{1, 3, 2}, {2, 5, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = make_model({.ncols = 19, .nrows = 12});
    set_column_runs(model, c.runs);
    const auto value = [](int I, int J) { return 1.0 / (I + 0.37 * J); };
    std::vector<Visit> expected;
    for_each_domain_cell(model, [&](int I, int J) { expected.push_back({I, J, value(I, J)}); });
    std::map<std::pair<int, int>, int> visits;
    for (const Visit& v : expected) ++visits[{v.I, v.J}];
    // Blocks of one run, blocks cut at a few cells, and the blocks of a run (0: the default),
    // loaded on 1 to 7 threads; each also with one scratch kept through every block size and
    // thread count of the case, as a run keeps one from step to step.
    InOrderScratch<double> kept;
    for (const std::size_t cells_together : {std::size_t{1}, std::size_t{13}, std::size_t{40},
                                             std::size_t{0}}) {
      for (const int threads : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(::testing::Message() << cells_together << " cells, " << threads << " threads");
        std::map<std::pair<int, int>, int> loads;
        std::vector<Visit> used;
        for_each_domain_cell_in_order(
            model.rc, model.a, threads,
            [&](int I, int J) {
#pragma omp critical
              ++loads[{I, J}];
              return value(I, J);
            },
            [&](int I, int J, double v) { used.push_back({I, J, v}); }, cells_together);
        EXPECT_EQ(used, expected);
        EXPECT_EQ(loads, visits);
        for (int call = 0; call < 2; ++call) {
          std::vector<Visit> reused;
          for_each_domain_cell_in_order(
              model.rc, model.a, threads, value,
              [&](int I, int J, double v) { reused.push_back({I, J, v}); }, cells_together, kept);
          EXPECT_EQ(reused, expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sheetflow
