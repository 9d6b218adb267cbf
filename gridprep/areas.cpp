// Averaging of overlapping roughness or cover areas.
#include "gridprep/areas.h"

namespace gridprep {

recordio::Grid2<float> make_area_field() {
  return recordio::Grid2<float>(1, kMaxRasterSize, 1, kMaxRasterSize, 0.0f);
}

void apply_area(const AreaRaster& area, float value, recordio::Grid2<float>& field) {
  const int nodata = area.header.NODATA_value;
  for (int j = 1; j <= area.header.nrows; ++j) {
    for (int i = 1; i <= area.header.ncols; ++i) {
      const int marker = area.values(i, j);
      if (marker == 0 || marker == nodata) continue;
      field(i, j) = field(i, j) == 0.0f ? value : (value + field(i, j)) / 2.0f;
    }
  }
}

}  // namespace gridprep
