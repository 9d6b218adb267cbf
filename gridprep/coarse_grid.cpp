// Aggregation of the DTM grid into blocks.
#include "gridprep/coarse_grid.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "gridprep/fine_grid.h"
#include "recordio/recordio.h"

namespace gridprep {
namespace {

// Truncates toward zero; refuses what an int cannot hold (a cell size of 0, for example).
int truncate_to_int(float value, float gridsize, float cellsize) {
  // Written as a negated "less than" so that NaN (0 / 0) is refused along with infinity. The check
  // comes before the cast because converting an out-of-range float to int is undefined behaviour;
  // the bound is 2^31, which a float holds exactly.
  if (!(std::fabs(value) < 2147483648.0f)) {
    throw recordio::FatalError("console: the grid size " + std::to_string(gridsize) +
                               " with the DTM cell size " + std::to_string(cellsize) +
                               " gives an aggregation factor outside the integer range");
  }
  return static_cast<int>(value);
}

// Sums over the valid DTM cells of each block, added row by row (j outer, i inner).
struct BlockSums {
  // Z and cover are later divided by valid_count, xman by xman_count, which can be smaller.
  recordio::Grid2<float> Z, xman, cover;
  recordio::Grid2<int> valid_count, xman_count;
};

BlockSums sum_blocks(const ModelGrid& fine, int n, int ncols, int nrows) {
  BlockSums s;
  for (recordio::Grid2<float>* sum : {&s.Z, &s.xman, &s.cover}) sum->resize(1, ncols, 1, nrows);
  s.valid_count.resize(1, ncols, 1, nrows, 0);
  s.xman_count.resize(1, ncols, 1, nrows, 0);
  for (int J = 1; J <= nrows; ++J) {
    for (int I = 1; I <= ncols; ++I) {
      for (int j = (J - 1) * n + 1; j <= J * n; ++j) {
        for (int i = (I - 1) * n + 1; i <= I * n; ++i) {
          if (!fine.is_valid(i, j)) continue;
          s.valid_count(I, J) += 1;
          s.Z(I, J) = s.Z(I, J) + fine.Z(i, j);
          s.cover(I, J) = s.cover(I, J) + fine.cover(i, j);
          // A cell without roughness still counts for elevation and cover. With roughness 0.03,
          // 0.05 and 0 in three valid cells, the mean is 0.08 / 2 = 0.04, while elevation is
          // divided by 3.
          if (!(fine.xman(i, j) > 0.0f)) continue;
          s.xman_count(I, J) += 1;
          s.xman(I, J) = s.xman(I, J) + fine.xman(i, j);
        }
      }
    }
  }
  return s;
}

}  // namespace

int aggregation_factor(float gridsize, float cellsize) {
  return truncate_to_int(gridsize / cellsize, gridsize, cellsize);
}

int usable_factor(int n, float gridsize, float cellsize) {
  if (n < 1) return 1;
  // The 64-bit type keeps n * whole_cellsize from overflowing. Fractions play no part in the test:
  // 90 over 40 gives n = 2 but 90 is not 80, so the result is 1, whereas 10.5 over 5.2 passes as
  // 10 = 2 x 5.
  const std::int64_t whole_gridsize = truncate_to_int(gridsize, gridsize, cellsize);
  const std::int64_t whole_cellsize = truncate_to_int(cellsize, gridsize, cellsize);
  if (whole_gridsize != n * whole_cellsize) return 1;
  return n;
}

void refuse_blocks_beyond_terrain(const RasterHeader& dtm, int n, float gridsize) {
  // Needs n of at least 1, as usable_factor returns, since it divides by n. A terrain of 120 x 80
  // cells with n = 100 has 80 / 100 = 0 rows of blocks and is refused.
  if (dtm.ncols / n >= 1 && dtm.nrows / n >= 1) return;
  char text[32];
  // to_chars gives the shortest form, "25" rather than "25.000000", and writes no terminating
  // null, so the string is built from the returned end pointer.
  const auto shown = std::to_chars(text, text + sizeof text, gridsize);
  const std::string blocks = std::to_string(n);
  throw recordio::FatalError("console: the grid size " + std::string(text, shown.ptr) +
                             " makes blocks of " + blocks + " x " + blocks +
                             " terrain cells, which do not fit in the terrain's " +
                             std::to_string(dtm.ncols) + " x " + std::to_string(dtm.nrows) +
                             ": the model grid would hold no cell");
}

ModelGrid build_coarse_grid(const ModelGrid& fine, int n) {
  RasterHeader header = fine.header;
  header.ncols = fine.header.ncols / n;
  header.nrows = fine.header.nrows / n;
  header.cellsize = static_cast<float>(n) * fine.header.cellsize;
  const float nodata = static_cast<float>(header.NODATA_value);
  const BlockSums sums = sum_blocks(fine, n, header.ncols, header.nrows);

  ModelGrid coarse;
  coarse.allocate(header);
  // Blocks are numbered in the order number_cells uses for the DTM grid, south row first and west
  // to east; a block without valid cells takes no number.
  int counter = 0;
  for (int J = 1; J <= header.nrows; ++J) {
    for (int I = 1; I <= header.ncols; ++I) {
      coarse.x(I, J) = cell_centre(I, header.cellsize, header.xllcorner);
      coarse.y(I, J) = cell_centre(J, header.cellsize, header.yllcorner);
      const int count = sums.valid_count(I, J);
      if (count > 0) {
        coarse.Z(I, J) = sums.Z(I, J) / static_cast<float>(count);
        ++counter;
        coarse.cell_number(I, J) = counter;
        coarse.column_index(I, J) = I;
        coarse.row_index(I, J) = J;
      } else {
        coarse.Z(I, J) = nodata;
        coarse.cell_number(I, J) = header.NODATA_value;
        coarse.column_index(I, J) = header.NODATA_value;
        coarse.row_index(I, J) = header.NODATA_value;
      }
      // Roughness and cover are means over the block, 0 for a no-data block.
      const bool empty = count == 0 || coarse.Z(I, J) == nodata;
      const int xman_count = sums.xman_count(I, J);
      // A block can have valid cells and yet none with roughness, so xman_count needs its own zero
      // test before the division; for cover, empty already rules out a count of 0.
      coarse.xman(I, J) =
          empty || xman_count == 0 ? 0.0f : sums.xman(I, J) / static_cast<float>(xman_count);
      coarse.cover(I, J) = empty ? 0.0f : sums.cover(I, J) / static_cast<float>(count);
    }
  }
  return coarse;
}

}  // namespace gridprep
