// Shared fixture of the set-up input tests: a scratch directory as the working directory,
// the console captured, the check file open on unit 3, and a small regular grid model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "recordio/recordio.h"
#include "scratch_dir_test.h"
#include "sheetflow/model.h"
#include "../full_grid_runs.h"

namespace sheetflow::testing {

// Counts that size the station, dike and pump arrays and the series.
struct Counts {
  int stations = 1;
  int dikes = 1;
  int pumps = 1;
  int series_intervals = 0;
};

class SetupInputsTest : public flood_test::ScratchDirTest {
 protected:
  void SetUp() override { recordio::open(3, "2dcheck.out", recordio::Status::kUnknown); }

  // The check file's text, line-end CRs removed.
  static std::string check_file() { return closed_file(3, "2dcheck.out"); }

  // A regular grid of ncols x nrows cells of dx x dy with its lower-left corner at (x0, y0):
  // centres on every cell of the array (margin included), flat ground at `ground`, one row
  // run per row and one column run per column covering the whole grid.
  static Model make_grid_model(int ncols, int nrows, double dx, double dy, double x0, double y0,
                               double ground = 0.0, Counts counts = Counts()) {
    Model model;
    RunControl& rc = model.rc;
    rc.ncols = ncols;
    rc.nrows = nrows;
    rc.cell_dx = dx;
    rc.cell_dy = dy;
    rc.cellsize = dx;
    rc.xllcorner = x0;
    rc.yllcorner = y0;
    rc.NODATA_value = -9999;
    rc.NDX1 = nrows;
    rc.NU = nrows;
    rc.NDY1 = ncols;
    rc.NV = ncols;
    rc.station_count = counts.stations < 1 ? 1 : counts.stations;
    rc.station_flag = counts.stations;
    rc.dike_count = counts.dikes < 1 ? 1 : counts.dikes;
    rc.dike_flag = counts.dikes;
    rc.pump_count = counts.pumps < 1 ? 1 : counts.pumps;
    rc.pump_flag = counts.pumps;
    rc.series_intervals = counts.series_intervals;
    allocate_model_arrays(model);
    ModelArrays& a = model.a;
    for (int J = 0; J <= nrows + 2; ++J) {
      for (int I = 0; I <= ncols + 2; ++I) {
        a.x(I, J) = x0 + (I - 1) * dx + 0.5 * dx;
        a.y(I, J) = y0 + (J - 1) * dy + 0.5 * dy;
        a.Z(I, J) = ground;
      }
    }
    fill_full_grid_runs(model);
    return model;
  }
};

}  // namespace sheetflow::testing
