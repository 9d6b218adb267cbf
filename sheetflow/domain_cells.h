// The domain cells: for each column run k = 1 .. NDY1, the cells of column NDY(k) from row
// NDYY(k, 1) to row NDYY(k, 2), visited in that order (sums over them depend on it).
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

template <class Visit>
void for_each_domain_cell(const RunControl& rc, const ModelArrays& a, Visit&& visit) {
  const int run_count = rc.NDY1;
  for (int k = 1; k <= run_count; ++k) {
    const int I = a.NDY(k);
    const int last_row = a.NDYY(k, 2);
    for (int J = a.NDYY(k, 1); J <= last_row; ++J) visit(I, J);
  }
}

template <class Visit>
void for_each_domain_cell(const Model& model, Visit&& visit) {
  for_each_domain_cell(model.rc, model.a, visit);
}

}  // namespace sheetflow
