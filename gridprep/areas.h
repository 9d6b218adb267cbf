// Roughness and cover areas: each area raster marks cells that take the area's value.
#pragma once

#include "gridprep/raster_input.h"
#include "recordio/grid.h"

namespace gridprep {

// A field that no area has touched yet: zero everywhere. It holds no cell until an area
// is applied; cells beyond every applied area read as 0 (area_value).
recordio::Grid2<float> make_area_field();

// Applies one area to `field`, first growing the field to the area's size (values kept,
// new cells 0): cells whose area value is 0 or the area's no-data code are left alone; an
// untouched cell (still 0) takes `value`, any other the mean of its value and `value`, so
// a later area weighs as much as all earlier ones together.
void apply_area(const AreaRaster& area, float value, recordio::Grid2<float>& field);

// The value of cell (i, j) of `field`, 0 beyond the cells any area reached.
inline float area_value(const recordio::Grid2<float>& field, int i, int j) {
  if (i > field.hi1() || j > field.hi2()) return 0.0f;
  return field(i, j);
}

}  // namespace gridprep
