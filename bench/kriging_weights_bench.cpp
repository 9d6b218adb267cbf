// Time to compute the kriging weights of a 100 x 100 grid from 30 rain gauges, the fit and
// its console transcript included (console to /dev/null, replies from memory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "recordio/recordio.h"
#include "sheetflow/kriging/kriging_weights.h"

namespace {

namespace fs = std::filesystem;
using sheetflow::KrigingInputs;
using sheetflow::RainGauges;

// Gauges spread over about 0.5 x 0.5 degrees, with totals that grow smoothly to the
// north-east plus a deterministic scatter, so that the variogram rises with distance.
RainGauges make_gauges(int n) {
  RainGauges g;
  g.lon.resize(1, n);
  g.lat.resize(1, n);
  g.total.resize(1, n);
  unsigned state = 12345u;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFFu) / 65535.0;
  };
  for (int k = 1; k <= n; ++k) {
    g.lon(k) = 120.8 + 0.5 * next();
    g.lat(k) = 23.0 + 0.5 * next();
    g.total(k) = 40.0 + 60.0 * (g.lon(k) - 120.8) + 40.0 * (g.lat(k) - 23.0) + 10.0 * next();
  }
  return g;
}

void BM_KrigingWeights100x100With30Gauges(benchmark::State& state) {
  const int NX = 100, NY = 100;
  recordio::Grid2<double> lon(0, NX + 2, 0, NY + 2), lat(0, NX + 2, 0, NY + 2);
  for (int J = 1; J <= NY; ++J) {
    for (int I = 1; I <= NX; ++I) {
      lon(I, J) = 120.8 + 0.005 * I;
      lat(I, J) = 23.0 + 0.005 * J;
    }
  }
  KrigingInputs in;
  in.NX = NX;
  in.NY = NY;
  in.variogram_parameter = 0.05;
  in.gauges = make_gauges(30);
  in.cell_lon = &lon;
  in.cell_lat = &lat;
  recordio::Grid3<double> alaba;
  alaba.resize(0, NX + 2, 0, NY + 2, 1, 31, 0.0);

  // Decline every divergence question; nothing else is read with 30 gauges (21 intervals).
  std::string replies;
  for (int i = 0; i < NX * NY * 40; ++i) replies += "n\n";
  const fs::path original = fs::current_path();
  std::string scratch = (fs::temp_directory_path() / "kriging_bench_XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    state.SkipWithError("cannot create a scratch directory");
    return;
  }
  fs::current_path(scratch);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    state.SkipWithError("cannot send the console to /dev/null");
    return;
  }
  for (auto _ : state) {
    recordio::redirect_console(&replies, nullptr);
    sheetflow::compute_kriging_weights(in, alaba);
    benchmark::DoNotOptimize(alaba(NX, NY, 1));
  }
  recordio::flush_console();
  fs::current_path(original);
  fs::remove_all(scratch);
}
BENCHMARK(BM_KrigingWeights100x100With30Gauges)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Results go to standard error: standard output carries the console transcript.
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
