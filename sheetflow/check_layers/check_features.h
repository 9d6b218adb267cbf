// What the model holds after the set-up, as map features: the cells with their ground,
// roughness and cover, the faces that carry each structure kind, the open boundary faces,
// the cells of stations, gauges, pumps, point inflows and breaks. Built from the model's own
// arrays, so they show what the run will use, in the grid's coordinates: cell (I, J) spans
// x from xllcorner + (I - 1) * cell_dx and y from yllcorner + (J - 1) * cell_dy, row 1 south.
#pragma once

#include <string>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow::check_layers {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct CellFeature {
  int col = 0, row = 0;
  double ground = 0.0, roughness = 0.0, cover = 0.0;
  std::string sweeps;  // "both", or "x" / "y" for a cell that only the sweep of one direction treats
};

// One structure kind on one face (a face carrying a weir and a culvert gives two).
struct StructureFeature {
  std::string kind;  // "opening", "wall", "weir", "gate" or "culvert"
  int type = 0;      // the structure type of the inner-boundary records, 1 .. 4
  double level = 0.0, width = 0.0, coefficient = 0.0;
  bool x_face = false;  // a face between two cells of one row
  int i = 0, j = 0;     // doubled index of the face
  Point from, to;
};

struct OpenFaceFeature {
  std::string side;  // the side of the model the face opens: "west", "east", "south", "north"
  double level = 0.0, width = 0.0;
  bool x_face = false;
  int i = 0, j = 0;
  Point from, to;
};

// A station, gauge, pump or point inflow: the cell the run takes it at.
struct SiteFeature {
  int number = 0;    // 1 .. count in input order
  std::string name;  // output file of a station; empty otherwise
  int col = 0, row = 0;
  Point at;          // where the run places it: the cell centre, or a gauge's own position
  double ground = 0.0;
};

// The cells that take their rain from one gauge (nearest-gauge rain modes).
struct GaugeArea {
  int gauge = 0;
  std::vector<CellFeature> cells;
};

struct BreakFaceFeature {
  int number = 0;
  std::string file;
  int col = 0, row = 0;
  std::string side;  // the face of the cell the water enters through
  double width = 0.0;
  bool takes_inflow = false;  // rain modes 1 and 2 read breaks but give them no discharge
  Point from, to;
};

struct CheckFeatures {
  std::vector<CellFeature> cells;
  std::vector<StructureFeature> structures;
  std::vector<OpenFaceFeature> open_faces;
  std::vector<SiteFeature> stations, gauges, pumps, inflows;
  std::vector<GaugeArea> gauge_areas;
  std::vector<BreakFaceFeature> break_faces;
};

// Reads the features off a model whose set-up has run.
CheckFeatures collect_check_features(const Model& model);

// The corners of cell (I, J): lower left and upper right.
Point cell_lower_left(const RunControl& rc, int I, int J);
Point cell_upper_right(const RunControl& rc, int I, int J);

}  // namespace sheetflow::check_layers
