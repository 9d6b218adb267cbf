// The memory estimate that decides, before anything is allocated, whether a model fits the
// machine: it must agree with what the arrays and the sweep workspaces really take.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <memory>

#include "sheetflow/model.h"
#include "sheetflow/solver/sweeps.h"

namespace sheetflow {
namespace {

// Heap bytes in use (glibc): small blocks plus the blocks mapped on their own.
std::int64_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

TEST(ModelMemory, EstimateMatchesWhatTheArraysAndWorkspacesTake) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps its own books";
#endif
  struct Case {
    const char* name;
    int ncols, nrows, NT, stations, dikes, pumps, N2, N3, rain_mode;
  };
  const Case cases[] = {
      {"200 x 150, rain grid of 4 series values", 200, 150, 3, 2, 2, 1, 2, 1, 2},
      {"60 x 400, one series value, many stations", 60, 400, 0, 30, 1, 3, 0, 0, 4},
      {"300 x 300, station rain: no rain grid", 300, 300, 5, 3, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = std::make_unique<Model>();
    RunControl& rc = model->rc;
    rc.ncols = c.ncols;
    rc.nrows = c.nrows;
    rc.series_intervals = c.NT;
    rc.station_count = c.stations;
    rc.dike_count = c.dikes;
    rc.pump_count = c.pumps;
    rc.snapshot_count = c.N2;
    rc.station_output_count = c.N3;
    rc.rain_mode = c.rain_mode;
    const std::int64_t before = heap_in_use();
    allocate_model_arrays(*model);
    const SweepWorkspace tables = build_sweep_tables(*model);
    const std::int64_t taken = heap_in_use() - before;
    const std::int64_t estimate = model_memory_bytes(rc) + sweep_tables_bytes(rc);
    // Allocator headers and rounding only.
    EXPECT_NEAR(static_cast<double>(taken), static_cast<double>(estimate),
                0.01 * static_cast<double>(estimate));
  }
}

}  // namespace
}  // namespace sheetflow
