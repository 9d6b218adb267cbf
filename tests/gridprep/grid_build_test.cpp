// Building the model grid: overlapping areas, numbering and centres of the DTM cells, the
// aggregation factor, the coarse grid and the class roughness.
#include <gtest/gtest.h>

#include <string>

#include "gridprep/areas.h"
#include "gridprep/class_roughness.h"
#include "gridprep/coarse_grid.h"
#include "gridprep/fine_grid.h"
#include "gridprep/run_lists.h"
#include "grid_fixture.h"
#include "recordio/recordio.h"

namespace {

using gridprep_test::kNoData;
using gridprep_test::make_grid;

gridprep::AreaRaster make_area(int ncols, int nrows, int fill) {
  gridprep::AreaRaster area;
  area.header.ncols = ncols;
  area.header.nrows = nrows;
  area.header.NODATA_value = -9999;
  area.values.resize(1, ncols, 1, nrows, fill);
  return area;
}

TEST(Areas, LaterAreaIsAveragedWithTheValueBefore) {
  recordio::Grid2<float> xman = gridprep::make_area_field();
  gridprep::AreaRaster area = make_area(3, 2, 1);
  area.values(2, 1) = 0;       // not in the area
  area.values(3, 1) = -9999;   // the area raster's no-data code
  area.values(1, 2) = 7;       // any other marker counts
  gridprep::apply_area(area, 0.03f, xman);
  gridprep::apply_area(area, 0.05f, xman);
  EXPECT_FLOAT_EQ(xman(1, 1), 0.04f);
  EXPECT_FLOAT_EQ(xman(1, 2), 0.04f);
  EXPECT_EQ(xman(2, 1), 0.0f);
  EXPECT_EQ(xman(3, 1), 0.0f);
  EXPECT_EQ(gridprep::area_value(xman, 4, 1), 0.0f);  // outside the area raster
  gridprep::apply_area(area, 0.07f, xman);
  EXPECT_FLOAT_EQ(xman(1, 1), 0.055f);  // the third area weighs as much as the first two
}

TEST(DtmGrid, NumbersValidCellsFromTheSouthernRowWestToEast) {
  const gridprep::ModelGrid grid = make_grid({{5, kNoData, 7},    // j = 2
                                              {kNoData, 2, 3}});  // j = 1
  EXPECT_EQ(grid.cell_number(1, 1), -9999);
  EXPECT_EQ(grid.cell_number(2, 1), 1);
  EXPECT_EQ(grid.cell_number(3, 1), 2);
  EXPECT_EQ(grid.cell_number(1, 2), 3);
  EXPECT_EQ(grid.cell_number(2, 2), -9999);
  EXPECT_EQ(grid.cell_number(3, 2), 4);
  EXPECT_EQ(grid.column_index(3, 2), 3);
  EXPECT_EQ(grid.row_index(3, 2), 2);
  EXPECT_EQ(grid.column_index(2, 2), -9999);
  EXPECT_EQ(grid.row_index(1, 1), -9999);
  // Centres of no-data cells are computed too.
  EXPECT_EQ(grid.x(1, 1), 1010.0f);
  EXPECT_EQ(grid.y(2, 2), 2030.0f);
}

// The centre is summed in 64 bits and rounded once: summing in 32 bits would round the
// corner first and lose the quarter metre.
TEST(DtmGrid, CellCentreIsRoundedOnceToA32BitReal) {
  EXPECT_EQ(gridprep::cell_centre(1, 20.0f, 250000.25f), 250010.25f);
  EXPECT_EQ(gridprep::cell_centre(3, 20.0f, 2572000.0f), 2572050.0f);
  const float corner = 16777216.0f;  // 2^24: the next float is 2^24 + 2
  EXPECT_EQ(gridprep::cell_centre(2, 1.0f, corner), 16777218.0f);  // 2^24 + 1.5
  float in_32_bits = 1.0f * 1.0f + corner;
  in_32_bits = in_32_bits + 0.5f;
  EXPECT_EQ(in_32_bits, 16777216.0f);
}

TEST(AggregationFactor, ComparesIntegerPartsAndFallsBackToOne) {
  struct Case {
    float gridsize;
    float cellsize;
    int shown;
    int used;
  };
  const Case cases[] = {
      {20.0f, 20.0f, 1, 1},  {40.0f, 20.0f, 2, 2}, {60.0f, 20.0f, 3, 3},
      {30.0f, 20.0f, 1, 1},  {50.0f, 20.0f, 2, 1},  // 50 is not 2 x 20
      {10.0f, 20.0f, 0, 1},  {0.40f, 20.0f, 0, 1},  // the reply 40 typed without a point
      {25.0f, 12.5f, 2, 1},                         // 25 differs from 2 x 12
      {50.0f, 12.5f, 4, 1},  {36.0f, 12.0f, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gridsize) + " over " + std::to_string(c.cellsize));
    const int shown = gridprep::aggregation_factor(c.gridsize, c.cellsize);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(gridprep::usable_factor(shown, c.gridsize, c.cellsize), c.used);
  }
}

TEST(AggregationFactor, RefusesACellSizeOfZero) {
  EXPECT_THROW(gridprep::aggregation_factor(20.0f, 0.0f), recordio::FatalError);
  EXPECT_THROW(gridprep::aggregation_factor(0.0f, 0.0f), recordio::FatalError);
}

TEST(AggregationFactor, BlocksBeyondTheTerrainAreRefusedNamingTheAnswer) {
  // A 5 x 3 terrain: blocks of 3 still give one row of cells, blocks of 4 none.
  gridprep::RasterHeader dtm;
  dtm.ncols = 5;
  dtm.nrows = 3;
  EXPECT_NO_THROW(gridprep::refuse_blocks_beyond_terrain(dtm, 2, 40.0f));
  EXPECT_NO_THROW(gridprep::refuse_blocks_beyond_terrain(dtm, 3, 60.0f));
  struct Case {
    int n;
    float gridsize;
    const char* message;
  };
  const Case cases[] = {
      {4, 80.0f,
       "console: the grid size 80 makes blocks of 4 x 4 terrain cells, which do not fit in "
       "the terrain's 5 x 3: the model grid would hold no cell"},
      {50000000, 1e9f,
       "console: the grid size 1e+09 makes blocks of 50000000 x 50000000 terrain cells, which "
       "do not fit in the terrain's 5 x 3: the model grid would hold no cell"},
  };
  for (const Case& c : cases) {
    try {
      gridprep::refuse_blocks_beyond_terrain(dtm, c.n, c.gridsize);
      ADD_FAILURE() << "blocks of " << c.n << " taken";
    } catch (const recordio::FatalError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

class CoarseGrid : public ::testing::Test {
 protected:
  // 5 x 5 with holes; the fifth column and row hold 100 so that using them shows.
  CoarseGrid()
      : fine(make_grid({{100, 100, 100, 100, 100},
                        {kNoData, kNoData, 8, 9, 100},
                        {kNoData, kNoData, 6, kNoData, 100},
                        {3, 4, 1, 1, 100},
                        {1, kNoData, 1, 1, 100}},
                       20.0f, 1000.0f, 2000.0f)) {
    fine.xman(1, 1) = 0.03f;  // block (1, 1): only one cell with a roughness
    fine.xman(2, 1) = 0.09f;  // a no-data cell: its roughness is not counted
    fine.cover(1, 1) = 0.5f;
    fine.cover(1, 2) = 0.25f;
    fine.cover(3, 3) = 0.9f;
    coarse = gridprep::build_coarse_grid(fine, 2);
  }
  gridprep::ModelGrid fine;
  gridprep::ModelGrid coarse;
};

TEST_F(CoarseGrid, DropsTheColumnsAndRowsBeyondTheLastWholeBlock) {
  EXPECT_EQ(coarse.header.ncols, 2);
  EXPECT_EQ(coarse.header.nrows, 2);
  EXPECT_EQ(coarse.header.cellsize, 40.0f);
  EXPECT_EQ(coarse.header.xllcorner, 1000.0f);
  EXPECT_EQ(coarse.header.NODATA_value, -9999);
  EXPECT_EQ(coarse.x(2, 1), 1060.0f);
  EXPECT_EQ(coarse.y(2, 2), 2060.0f);
}

TEST_F(CoarseGrid, BlockValuesAreMeansOverTheirValidCells) {
  EXPECT_FLOAT_EQ(coarse.Z(1, 1), 8.0f / 3.0f);  // 1, 3, 4 (one hole)
  EXPECT_EQ(coarse.Z(2, 1), 1.0f);
  EXPECT_EQ(coarse.Z(1, 2), kNoData);  // no valid cell
  EXPECT_FLOAT_EQ(coarse.Z(2, 2), 23.0f / 3.0f);
  EXPECT_EQ(coarse.xman(1, 1), 0.03f);  // over the cells with a roughness above 0
  EXPECT_FLOAT_EQ(coarse.cover(1, 1), 0.75f / 3.0f);  // zeros included
  EXPECT_FLOAT_EQ(coarse.cover(2, 2), 0.9f / 3.0f);
  EXPECT_EQ(coarse.xman(1, 2), 0.0f);
  EXPECT_EQ(coarse.cover(1, 2), 0.0f);
}

TEST_F(CoarseGrid, NumbersTheBlocksWithValidCells) {
  EXPECT_EQ(coarse.cell_number(1, 1), 1);
  EXPECT_EQ(coarse.cell_number(2, 1), 2);
  EXPECT_EQ(coarse.cell_number(1, 2), -9999);
  EXPECT_EQ(coarse.cell_number(2, 2), 3);
  EXPECT_EQ(coarse.column_index(2, 2), 2);
  EXPECT_EQ(coarse.row_index(2, 2), 2);
  EXPECT_EQ(coarse.row_index(1, 2), -9999);
}

// Blocks of 3 x 3 on a 7 x 7 DTM: the seventh column and row (all 100) are dropped. Block
// (2, 1) has two valid cells whose mean is the no-data code itself: it keeps its cell number,
// but its roughness and cover are 0 and the run lists take it as a no-data cell.
TEST(CoarseGridOfThree, BlockWhoseMeanIsTheNoDataCodeCountsAsNoData) {
  constexpr float H = kNoData;
  gridprep::ModelGrid fine = make_grid({{100, 100, 100, 100, 100, 100, 100},
                                        {H, H, H, 4, 5, 6, 100},
                                        {H, H, H, 7, 8, 9, 100},
                                        {H, H, H, 1, 2, 3, 100},
                                        {1, 2, H, -9998, H, H, 100},
                                        {3, 4, 5, H, H, H, 100},
                                        {6, 7, H, H, H, -10000, 100}},
                                       20.0f, 1000.0f, 2000.0f);
  fine.xman(1, 1) = 0.02f;
  fine.xman(2, 2) = 0.04f;
  fine.xman(3, 3) = 0.08f;  // a no-data cell: not counted
  fine.xman(6, 1) = 0.05f;  // in the block whose mean is the no-data code
  fine.xman(7, 1) = 0.07f;  // in the dropped column
  fine.cover(1, 1) = 0.5f;
  fine.cover(3, 2) = 0.25f;
  fine.cover(4, 3) = 0.5f;
  const gridprep::ModelGrid coarse = gridprep::build_coarse_grid(fine, 3);

  EXPECT_EQ(coarse.header.ncols, 2);
  EXPECT_EQ(coarse.header.nrows, 2);
  EXPECT_EQ(coarse.header.cellsize, 60.0f);
  EXPECT_EQ(coarse.x(2, 2), 1090.0f);
  EXPECT_EQ(coarse.y(2, 2), 2090.0f);

  EXPECT_EQ(coarse.Z(1, 1), 4.0f);  // 6 + 7 + 3 + 4 + 5 + 1 + 2 over 7 cells
  EXPECT_EQ(coarse.xman(1, 1), (0.02f + 0.04f) / 2.0f);
  EXPECT_EQ(coarse.cover(1, 1), (0.5f + 0.25f) / 7.0f);
  EXPECT_EQ(coarse.Z(2, 2), 5.0f);
  EXPECT_EQ(coarse.Z(1, 2), kNoData);
  EXPECT_EQ(coarse.cell_number(1, 2), -9999);

  EXPECT_EQ(coarse.Z(2, 1), kNoData);  // (-9998 + -10000) / 2
  EXPECT_EQ(coarse.cell_number(2, 1), 2);
  EXPECT_EQ(coarse.column_index(2, 1), 2);
  EXPECT_EQ(coarse.cell_number(2, 2), 3);
  EXPECT_EQ(coarse.xman(2, 1), 0.0f);
  EXPECT_EQ(coarse.cover(2, 1), 0.0f);

  const gridprep::RunLists runs = gridprep::build_run_lists(coarse, "dtm.asc");
  ASSERT_EQ(runs.NDY1, 2);
  EXPECT_EQ(runs.NDYY(1, 1), 1);  // column 1: valid in row 1 only
  EXPECT_EQ(runs.NDYY(1, 2), 1);
  EXPECT_EQ(runs.NDYY(2, 1), 2);  // column 2: valid from row 2, the last row
  EXPECT_EQ(runs.NDYY(2, 2), 1);
  ASSERT_EQ(runs.NDX1, 2);
  EXPECT_EQ(runs.NDX(1), 1);
  EXPECT_EQ(runs.NDXX(1, 2), 1);
  EXPECT_EQ(runs.NDX(2), 2);
  EXPECT_EQ(runs.NDXX(2, 1), 2);
}

TEST(ClassRoughness, ElevationAtAThresholdBelongsToTheClassBelowIt) {
  gridprep::ClassTable classes;
  classes.nclass = 3;
  classes.zclass.resize(1, 3);
  classes.mclass.resize(1, 3);
  classes.zclass(1) = 9.5f;
  classes.zclass(2) = 11.0f;
  classes.zclass(3) = 13.0f;
  struct Case {
    float zz;
    int klass;
  };
  const Case cases[] = {{kNoData, 0}, {9.0f, 0}, {9.5f, 0},  {9.6f, 1},  {11.0f, 1},
                        {11.01f, 2},  {13.0f, 2}, {13.01f, 3}, {500.0f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zz);
    EXPECT_EQ(gridprep::elevation_class(classes, c.zz), c.klass);
  }
}

TEST(ClassRoughness, BlendsAreaRoughnessNineToOneWithTheClass) {
  gridprep::ClassTable classes;
  classes.nclass = 1;
  classes.zclass.resize(1, 1, 10.0f);
  classes.mclass.resize(1, 1, 0.03f);
  EXPECT_EQ(gridprep::model_roughness(classes, 12.0f, 0.0f), 0.03f);  // no area: the class
  EXPECT_FLOAT_EQ(gridprep::model_roughness(classes, 12.0f, 0.04f), 0.039f);
  EXPECT_EQ(gridprep::model_roughness(classes, 10.0f, 0.04f), 0.0f);  // no class
  EXPECT_EQ(gridprep::model_roughness(classes, kNoData, 0.0f), 0.0f);
}

}  // namespace
