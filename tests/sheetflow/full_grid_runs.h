// Run lists of a grid whose every cell is valid: one row run per row over all columns and
// one column run per column over all rows, for the lists whose counts the test has set
// (NDX1 and NU rows, NDY1 and NV columns; a count of 0 leaves its lists alone).
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

inline void fill_full_grid_runs(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  for (int k = 1; k <= rc.NDX1; ++k) {
    a.NDX(k) = k;
    a.NDXX(k, 1) = 1;
    a.NDXX(k, 2) = rc.ncols;
  }
  for (int k = 1; k <= rc.NU; ++k) {
    a.NUY(k) = 2 * k;
    a.NUYY(k, 1) = 3;
    a.NUYY(k, 2) = 2 * rc.ncols - 1;
  }
  for (int k = 1; k <= rc.NDY1; ++k) {
    a.NDY(k) = k;
    a.NDYY(k, 1) = 1;
    a.NDYY(k, 2) = rc.nrows;
  }
  for (int k = 1; k <= rc.NV; ++k) {
    a.NVX(k) = 2 * k;
    a.NVXX(k, 1) = 3;
    a.NVXX(k, 2) = 2 * rc.nrows - 1;
  }
}

}  // namespace sheetflow
