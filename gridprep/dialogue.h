// The console dialogue: the name of the elevation raster, the grid-size question and the
// factor it gives. The texts are Big5-encoded Chinese.
#pragma once

#include <string>

namespace gridprep {

// Shows the output-name line with `elevation_raster_name`, then the prompt with the DTM
// `cellsize` (the cursor stays after it), and reads the reply with (F8.2): a reply without
// a point has two implied decimals.
float ask_grid_size(const std::string& elevation_raster_name, float cellsize);

// Shows "gridsize=" and the reply, "  n=" and the aggregation factor, free-form.
void show_grid_size(float gridsize, int n);

}  // namespace gridprep
