// Cell centres and the allocation of the model grid arrays.
#include "gridprep/model_grid.h"

namespace gridprep {

// The corner is the outer edge of cell 1, hence the added half cell: index 3, size 10 and corner
// 500 give 20 + 500 + 5 = 525.
float cell_centre(int index, float size, float corner) {
  const double sum = static_cast<double>(index - 1) * static_cast<double>(size) +
                     static_cast<double>(corner) + static_cast<double>(size) / 2.0;
  return static_cast<float>(sum);
}

// Until Z is filled, is_valid holds for each cell unless the no-data code is 0.
void ModelGrid::allocate(const RasterHeader& grid_header) {
  header = grid_header;
  const int ncols = header.ncols;
  const int nrows = header.nrows;
  for (recordio::Grid2<float>* field : {&Z, &xman, &cover, &x, &y}) {
    field->resize(1, ncols, 1, nrows, 0.0f);
  }
  for (recordio::Grid2<int>* field : {&cell_number, &column_index, &row_index}) {
    field->resize(1, ncols, 1, nrows, 0);
  }
}

}  // namespace gridprep
