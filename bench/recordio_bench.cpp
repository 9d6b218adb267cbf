// Record I/O throughput: a 1500 x 1500 raster written with (2500F7.2) and read back row by
// row, tagged records read with their layout, and layout parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recordio/raster.h"
#include "recordio/recordio.h"

namespace {

constexpr int kUnit = 60;
constexpr int kSize = 1500;

// The process id in the name keeps two benchmark processes running at once from overwriting each
// other's file. Each benchmark removes its own file at the end.
std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + "_" + std::to_string(::getpid())))
      .string();
}

// The values repeat from cell to cell but stay between -20.00 and 79.99, so each fits a
// seven-character field with two decimals. Cell (1, 1) gives 20 % 10000 / 100 - 20 = -19.80. The
// largest sum, 1500 * 7 + 1500 * 13 = 30000, is far from overflowing an int.
recordio::Grid2<double> make_cells() {
  recordio::Grid2<double> cells(0, kSize + 2, 0, kSize + 2);
  for (int j = 1; j <= kSize; ++j)
    for (int i = 1; i <= kSize; ++i) cells(i, j) = (i * 7 + j * 13) % 10000 / 100.0 - 20.0;
  return cells;
}

recordio::RasterHeader make_header() {
  recordio::RasterHeader header;
  header.ncols = kSize;
  header.nrows = kSize;
  header.xllcorner = 250000.0;
  header.yllcorner = 2650000.0;
  header.cellsize = 40.0;
  header.NODATA_value = -9999;
  return header;
}

// Cells and header are built before the loop, so the timing covers opening, formatting and closing
// only. The close inside the loop frees the unit number for the next iteration's open.
void BM_WriteRaster1500(benchmark::State& state) {
  const recordio::Grid2<double> cells = make_cells();
  const recordio::RasterHeader header = make_header();
  const std::string path = bench_file("raster_write");
  for (auto _ : state) {
    recordio::open(kUnit, path, recordio::Status::kUnknown);
    recordio::write_raster(kUnit, header, cells);
    recordio::close(kUnit);
  }
  // Counts cells, 2,250,000 per iteration, so the reported rate is cells per second.
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteRaster1500)->Unit(benchmark::kMillisecond);

void BM_ReadRaster1500(benchmark::State& state) {
  recordio::Grid2<double> cells = make_cells();
  const std::string path = bench_file("raster_read");
  recordio::open(kUnit, path, recordio::Status::kUnknown);
  recordio::write_raster(kUnit, make_header(), cells);
  recordio::close(kUnit);
  // Parsed once and kept, so the loop measures reading and not layout parsing. The layout has room
  // for 2500 values while a row asks for 1500, so one record supplies a whole row.
  static const recordio::Layout kRow("(2500F7.2)");
  for (auto _ : state) {
    recordio::open(kUnit, path, recordio::Status::kOld);
    // The header has to be consumed first: it moves the unit to the first data record and supplies
    // the row and column counts used below.
    const recordio::RasterHeader header = recordio::read_raster_header(kUnit);
    // Rows run from the highest j down to 1, because a raster file lists its northernmost row
    // first.
    for (int j = header.nrows; j >= 1; --j)
      recordio::read(kUnit, kRow, cells.row(j, 1, header.ncols));
    recordio::close(kUnit);
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadRaster1500)->Unit(benchmark::kMillisecond);

// 10,000 tagged records of 23 values each: a tag and ten values, then continuation records.
void BM_ReadTaggedRecords(benchmark::State& state) {
  // When values remain after the last field, the layout resumes at the inner group, and T3 skips
  // the tag columns. The 23 values therefore take three records of 10, 10 and 3, and only the
  // first carries the tag.
  static const recordio::Layout kTagged("(A2, (T3, I6, 9I8))");
  const std::string path = bench_file("tagged");
  std::vector<int> values(23);
  // Values run from -7 to 21993, which fits the narrowest field, I6.
  for (int i = 0; i < 23; ++i) values[static_cast<std::size_t>(i)] = i * 1000 - 7;
  recordio::open(kUnit, path, recordio::Status::kUnknown);
  for (int r = 0; r < 10000; ++r) recordio::write(kUnit, kTagged, "FC", values);
  recordio::close(kUnit);
  std::string tag(2, ' ');
  for (auto _ : state) {
    recordio::open(kUnit, path, recordio::Status::kOld);
    for (int r = 0; r < 10000; ++r) recordio::read(kUnit, kTagged, tag, values);
    recordio::close(kUnit);
  }
  // Counts tagged groups, not lines: 10,000 groups are 30,000 lines in the file.
  state.SetItemsProcessed(state.iterations() * 10000);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadTaggedRecords)->Unit(benchmark::kMillisecond);

// Builds the layout afresh in each pass, unlike the static layouts above. The text mixes quoted
// literals, one of them holding a parenthesis, with a repeated group and a scale factor.
void BM_ParseLayout(benchmark::State& state) {
  for (auto _ : state) {
    recordio::Layout layout("(1X, 'PUMS(', I5, ')', 2X, '  T=', F10.2, '   HR', 2(1P, E15.7))");
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_ParseLayout);

}  // namespace

