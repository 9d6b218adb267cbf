// gridprep on the largest terrain it holds: a 1500 x 1500 DTM with a no-data corner, an
// overlapping pair of roughness areas and a cover area, run at the DTM cell size (every
// output at full size) and at twice it (2 x 2 blocks). Inputs are generated once in a
// scratch folder; each iteration is one whole run, reading and writing every file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gridprep/gridprep.h"
#include "recordio/recordio.h"

namespace {

constexpr int kSize = 1500;

void write_raster_header(std::ofstream& out, const char* nodata) {
  out << "ncols         " << kSize << "\nnrows         " << kSize
      << "\nxllcorner     250000.000000000000\nyllcorner     2570000.000000000000\n"
         "cellsize      20.000000000000\nNODATA_value  "
      << nodata << "\n";
}

// A valley sloping to the south with a cross slope; the north-west corner has no data (a
// corner keeps one run per row and column, as the grid file lists at most 1500).
void write_dtm() {
  std::ofstream out("dtm.asc");
  write_raster_header(out, "-9999");
  char value[16];
  for (int j = kSize; j >= 1; --j) {
    std::string row;
    for (int i = 1; i <= kSize; ++i) {
      const bool corner = i + (kSize - j) < 100;
      const double z = 5.0 + 0.01 * j + 0.002 * (i > 750 ? i - 750 : 750 - i);
      std::snprintf(value, sizeof value, corner ? "-9999 " : "%.2f ", z);
      row += value;
    }
    out << row << "\n";
  }
}

// Marks the cells with i in [i1, i2] and j in [j1, j2].
void write_area(const char* name, int i1, int i2, int j1, int j2) {
  std::ofstream out(name);
  write_raster_header(out, "-9999");
  for (int j = kSize; j >= 1; --j) {
    std::string row;
    for (int i = 1; i <= kSize; ++i) row += (i >= i1 && i <= i2 && j >= j1 && j <= j2) ? "1 " : "0 ";
    out << row << "\n";
  }
}

void write_inputs() {
  std::ofstream("gridprep.dat") << "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\n"
                                   "rough.asc\ncover.asc\ncolidx.asc\nrowidx.asc\n";
  std::ofstream("param.dat") << "classes\nNC     3\nZC  6.00   0.030\nZC 12.00   0.040\n"
                                "ZC 18.00   0.050\nroughness areas\nNR     2\nrough1.asc\n"
                                "RM  0.06\nrough2.asc\nRM  0.08\ncover areas\nNV     1\n"
                                "cover1.asc\nRC  0.30\n";
  write_dtm();
  write_area("rough1.asc", 1, 900, 1, 900);
  write_area("rough2.asc", 600, 1500, 400, 1500);
  write_area("cover1.asc", 200, 700, 800, 1300);
}

class InputFolder {
 public:
  InputFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gridprep_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
    write_inputs();
  }
  ~InputFolder() { std::filesystem::remove_all(path_); }

 private:
  std::filesystem::path path_;
};

void BM_WholeRun(benchmark::State& state, const std::string& reply) {
  static InputFolder folder;
  std::string console;
  for (auto _ : state) {
    console.clear();
    recordio::redirect_console(&reply, &console);
    gridprep::run_gridprep();
    recordio::redirect_console(nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

BENCHMARK_CAPTURE(BM_WholeRun, dtm_grid_1500x1500, std::string("20.00\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, blocks_2x2_750x750, std::string("40.00\n"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

