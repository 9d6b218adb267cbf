// Allocation of the model grid arrays.
#include "gridprep/model_grid.h"

namespace gridprep {

// Until elevations are written, Z is 0 everywhere, so is_valid accepts each cell unless the
// no-data code is itself 0.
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
