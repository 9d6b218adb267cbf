// The water that crosses the faces where a sweep's final depth pass takes a flux on one side
// only: the faces at the ends of the runs (the outer edge of the model, where the open faces
// let water out) and the faces whose flux a break inflow replaces. Every other face of a cell
// of the row runs carries the same flux out of one cell and into the next, so these faces and
// the lateral inflow are all that changes the water on the grid.
//
// The table of such faces is built once after the set-up; each sweep then costs a look at
// those faces only. The fluxes are formed as the final depth pass forms them: from the depths
// at the start of the sweep, the velocities it leaves, the receiving open fraction of the
// neighbour rule and the break sums of the cell.
#pragma once

#include <cstdint>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow {

class BoundaryFlows {
 public:
  // The faces of `model` as its set-up leaves it (run lists, cover and break records);
  // `threads` share out the cells of each look at them.
  explicit BoundaryFlows(const Model& model, int threads = 1);

  // Keeps the depths the sweep about to start reads at these faces.
  void before_sweep(const Model& model);
  // Adds what crossed the faces in the sweep just done, with the break values it used
  // (dike_value_x or dike_value_y), to the balance sums.
  void after_sweep(const Model& model, const recordio::Array1<double>& dike_value,
                   VolumeBalanceSums& sums);

  // Faces counted per sweep (for tests and the docs' figures).
  std::size_t face_count() const { return face_count_; }

 private:
  struct EdgeCell {
    int I = 0;
    int J = 0;
    std::uint8_t one_sided = 0;  // bit s: side s (west, east, south, north) takes one flux
    bool breaks = false;         // break records of the cell replace fluxes in the sweeps
    // Whether the cell's own open fraction receives flow through side s (the run end rule).
    std::uint8_t own = 0;
  };
  // What crossed one side of a cell in a sweep, and which sum it goes to.
  enum class Sum : std::uint8_t { none, break_m3, boundary_out_m3, boundary_in_m3 };
  struct Crossing {
    double volume = 0.0;
    Sum sum = Sum::none;
  };
  std::vector<EdgeCell> cells_;
  // Per cell of cells_: its own depth, then the neighbour's on each side, at the sweep start.
  std::vector<double> start_depths_;
  // Per cell of cells_, the first of its entries in crossings_: one for each side that takes
  // one flux or, at a cell with breaks, for every side; the cells' volumes are worked out
  // side by side and added to the sums afterwards in this order.
  std::vector<int> first_crossing_;
  std::vector<Crossing> crossings_;
  std::size_t face_count_ = 0;
  int threads_ = 1;
};

// The lateral inflow of one step, split into rain or point inflow and the pumped volume, added
// to the balance sums. Called after the step's forcing.
void add_lateral_step(const Model& model, VolumeBalanceSums& sums);

}  // namespace sheetflow
