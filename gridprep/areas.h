// Roughness and cover areas: each area raster marks cells that take the area's value.
#pragma once

#include "gridprep/raster_input.h"
#include "recordio/grid.h"

namespace gridprep {

// A field over the whole capacity (1 .. 1500 x 1 .. 1500), zero everywhere.
recordio::Grid2<float> make_area_field();

// Applies one area to `field`: cells whose area value is 0 or the area's no-data code are
// left alone; an untouched cell (still 0) takes `value`, any other the mean of its value
// and `value`, so a later area weighs as much as all earlier ones together.
void apply_area(const AreaRaster& area, float value, recordio::Grid2<float>& field);

}  // namespace gridprep
