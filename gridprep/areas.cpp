// Averaging of overlapping roughness or cover areas.
#include "gridprep/areas.h"

#include <algorithm>
#include <utility>

namespace gridprep {

namespace {

// Grows `field` to at least ncols x nrows cells, keeping its values.
void grow_field(recordio::Grid2<float>& field, int ncols, int nrows) {
  // The field never shrinks: a 3 x 5 field meeting a 4 x 2 area becomes 4 x 5, with the new cells
  // at 0.
  if (ncols <= field.hi1() && nrows <= field.hi2()) return;
  recordio::Grid2<float> grown(1, std::max(ncols, field.hi1()), 1, std::max(nrows, field.hi2()),
                               0.0f);
  for (int j = 1; j <= field.hi2(); ++j) {
    for (int i = 1; i <= field.hi1(); ++i) grown(i, j) = field(i, j);
  }
  field = std::move(grown);
}

}  // namespace

// Upper bounds of 0 below lower bounds of 1 give a field without cells; apply_area grows it to
// fit.
recordio::Grid2<float> make_area_field() { return recordio::Grid2<float>(1, 0, 1, 0, 0.0f); }

void apply_area(const AreaRaster& area, float value, recordio::Grid2<float>& field) {
  grow_field(field, area.header.ncols, area.header.nrows);
  const int nodata = area.header.NODATA_value;
  for (int j = 1; j <= area.header.nrows; ++j) {
    for (int i = 1; i <= area.header.ncols; ++i) {
      const int marker = area.values(i, j);
      if (marker == 0 || marker == nodata) continue;
      // Zero stands for a cell not yet covered. Later areas weigh more: 2, 4 and 8 in turn give 3,
      // then 5.5, so the order of calls matters.
      field(i, j) = field(i, j) == 0.0f ? value : (value + field(i, j)) / 2.0f;
    }
  }
}

}  // namespace gridprep
