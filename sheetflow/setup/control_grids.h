// Structures given as rasters: control rasters ("grdcont.dat") put weirs on the faces where a
// raised area borders cells outside it, river rasters ("grdriver.dat") openings on both x
// faces of every river cell. The placement works on one raster held in `raster_buffer`.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Which faces of a control cell border the outside of its area.
struct OutsideFaces {
  bool east = false;
  bool west = false;
  bool north = false;
  bool south = false;
};

// The outside test of cell (I, J) of `raster` (values I = 1 .. ncols, J = 1 .. nrows): a
// neighbour is outside when it holds `nodata`; neighbours beyond the grid's edge do not exist
// and their terms are dropped, so an edge cell gets the edge face.
OutsideFaces outside_faces(const Grid2<double>& raster, int I, int J, int ncols, int nrows,
                           double nodata);

// Places the control area of `raster_buffer` (crest levels) as weirs on the faces.
void place_control_raster(Model& model);
// Places the river cells of `raster_buffer` as openings on their east and west faces.
void place_river_raster(Model& model);

}  // namespace sheetflow
