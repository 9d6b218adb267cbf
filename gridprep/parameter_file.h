// The parameter file: elevation classes, then the roughness areas, then the cover areas.
#pragma once

#include "gridprep/model_grid.h"
#include "gridprep/options.h"
#include "recordio/grid.h"

namespace gridprep {

// Reads the title, the class count and the class records from the parameter unit.
// Refuses a count outside 1 .. kMaxClasses: the class test needs at least one threshold.
ClassTable read_class_table();

// Reads one list of areas from the parameter unit (a skipped line, the count, then per
// area its raster name and value), shows "<label>=" and the value on the console for each,
// and applies each area raster to `field` in file order. `label` is "rman" or "rcov".
void read_area_list(const char* label, recordio::Grid2<float>& field, const Options& options = {});

}  // namespace gridprep
