// A small prepared case for the ensemble tests: the valley example's entry files and
// run-control file, with stand-ins for the other inputs (the ensemble only links them).
#pragma once

#include <filesystem>
#include <string>

#include "ensemble/ensemble_file.h"
#include "ensemble/plan.h"
#include "test_files.h"

namespace flood_test {

inline std::string valley_file(const std::string& name) {
  return read_file(std::filesystem::path(FLOOD_SOURCE_DIR) / "examples" / "valley" / name);
}

// Writes the base case into `dir` and returns it.
inline std::filesystem::path write_base_case(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const char* name :
       {"2-d.dat", "files.lst", "control.dat", "inner.dat", "dikes.lst", "rain.dat"}) {
    write_file(dir / name, valley_file(name));
  }
  write_file(dir / "grid.dat", "grid stand-in\n");
  write_file(dir / "break1.dat", "break stand-in\n");
  // outputs of an earlier run in the base folder: never shared with a scenario
  write_file(dir / "FOR080.DAT", "old result\n");
  write_file(dir / "df0_1h.asc", "old snapshot\n");
  write_file(dir / "outlet.out", "old station\n");
  return dir;
}

// The base case in dir/base, a table of three scenarios a, b and c (rain_factor 1, 2 and 3)
// and the ensemble file naming them, planned into dir/out; returns the plan.
inline floodens::Plan plan_three_scenarios(const std::filesystem::path& dir) {
  write_base_case(dir / "base");
  write_file(dir / "table.csv", "name,rain_factor\na,1\nb,2\nc,3\n");
  write_file(dir / "ensemble.txt", "base = base\ntable = table.csv\nout = out\n");
  floodens::plan_ensemble(floodens::read_ensemble_file(dir / "ensemble.txt"));
  return floodens::read_plan(dir / "out");
}

}  // namespace flood_test
