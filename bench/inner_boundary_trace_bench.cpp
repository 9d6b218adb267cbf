// Staircase traces of 10,000 wall segments over the coordinates of a 1000 x 1000 grid of
// 20 m cells: start corners from the cell centres, then the trace of every segment.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sheetflow/setup/inner_boundary_trace.h"

namespace {

using sheetflow::Corner;
using sheetflow::WallSegment;

constexpr int kCells = 1000;
constexpr double kCellSize = 20.0;
constexpr double kCorner = 250000.0;

// Segments of every direction and length up to a tenth of the grid, from a fixed generator.
std::vector<WallSegment> make_segments(int count) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  const double extent = kCells * kCellSize;
  std::vector<WallSegment> segments;
  segments.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double x1 = kCorner + next() * extent;
    const double y1 = kCorner + next() * extent;
    double x2 = x1 + (next() - 0.5) * extent * 0.2;
    double y2 = y1 + (next() - 0.5) * extent * 0.2;
    if (x2 == x1) x2 = x1 + 1.0;
    if (y2 == y1) y2 = y1 + 1.0;
    segments.push_back({x1, y1, x2, y2});
  }
  return segments;
}

void BM_TraceTenThousandSegments(benchmark::State& state) {
  const std::vector<WallSegment> segments = make_segments(10000);
  std::vector<double> centres(kCells);
  for (int i = 0; i < kCells; ++i) centres[static_cast<std::size_t>(i)] = kCorner + (i + 0.5) * kCellSize;
  for (auto _ : state) {
    std::size_t corners = 0;
    for (const WallSegment& s : segments) {
      const Corner start{sheetflow::start_edge(s.X1, centres, kCellSize),
                         sheetflow::start_edge(s.Y1, centres, kCellSize)};
      corners += sheetflow::trace_staircase(s, start, kCellSize, kCellSize, 2 * kCells)
                     .corners.size();
    }
    benchmark::DoNotOptimize(corners);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(segments.size()));
}
BENCHMARK(BM_TraceTenThousandSegments)->Unit(benchmark::kMillisecond);

}  // namespace
