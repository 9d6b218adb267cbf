// Elevation classes and the roughness blend.
#include "gridprep/class_roughness.h"

namespace gridprep {

// The test above the last threshold comes first, so the loop only has to look between neighbouring
// thresholds. With thresholds 0, 10 and 50, an elevation of 10 gives class 1, 10.5 gives 2 and
// 50.5 gives 3.
int elevation_class(const ClassTable& classes, float zz) {
  const int nclass = classes.nclass;
  if (zz > classes.zclass(nclass)) return nclass;
  for (int k = 1; k <= nclass - 1; ++k) {
    if (classes.zclass(k) < zz && zz <= classes.zclass(k + 1)) return k;
  }
  return 0;
}

float model_roughness(const ClassTable& classes, float zz, float m) {
  const int k = elevation_class(classes, zz);
  if (k == 0) return 0.0f;
  // An m of exactly 0 means that no area set a roughness here.
  if (m == 0.0f) return classes.mclass(k);
  // The area roughness weighs nine times the class roughness.
  return 0.9f * m + 0.1f * classes.mclass(k);
}

recordio::Grid2<float> blend_class_roughness(const ModelGrid& grid, const ClassTable& classes) {
  recordio::Grid2<float> roughness(1, grid.header.ncols, 1, grid.header.nrows, 0.0f);
  for (int j = 1; j <= grid.header.nrows; ++j) {
    for (int i = 1; i <= grid.header.ncols; ++i) {
      // No-data cells take the same path with their code as elevation; a code at or below
      // zclass(1) gives them 0.
      roughness(i, j) = model_roughness(classes, grid.Z(i, j), grid.xman(i, j));
    }
  }
  return roughness;
}

}  // namespace gridprep
