// Roughness of the model cells: the area roughness blended with the roughness of the
// cell's elevation class.
#pragma once

#include "gridprep/model_grid.h"
#include "recordio/grid.h"

namespace gridprep {

// The class of elevation `zz`: `nclass` above the last threshold, otherwise the first k
// with zclass(k) < zz <= zclass(k + 1); 0 when there is none (zz at or below zclass(1)).
int elevation_class(const ClassTable& classes, float zz);

// Roughness of a cell of elevation `zz` and area roughness `m`: the class roughness when m
// is 0, 0.9 m + 0.1 mclass otherwise; 0 for a cell without a class.
float model_roughness(const ClassTable& classes, float zz, float m);

// The model roughness of every cell of `grid`.
recordio::Grid2<float> blend_class_roughness(const ModelGrid& grid, const ClassTable& classes);

}  // namespace gridprep
