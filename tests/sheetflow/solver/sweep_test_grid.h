// What the solver tests that build their own small grids share: run lists made from a set of
// valid cells, the run-control values of a sloping test plane, structures on single faces, and
// the bit-for-bit comparison of the arrays the sweeps write.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow::sweep_test {

// How the run lists cover the valid cells: all of them in both directions, or (as gridprep
// writes them) with the last cell of a line that reaches the north or east edge left out of
// that line's run, so that the edge cells lie in a run of one direction only; or cut so at
// the east edge only (the row runs) or at the north edge only (the column runs).
enum class Lists { every_cell, edge_cut, east_cut, north_cut };

// Sets rc.ncols and rc.nrows and the run lists of the cells `valid` accepts (i from 1 to ncols,
// j from 1 to nrows): maximal runs in scan order and their interior faces in doubled index,
// as the grid file holds them. Allocates the model's arrays for those counts.
void fill_runs(Model& m, int ncols, int nrows, Lists lists,
               const std::function<bool(int i, int j)>& valid);

// The run-control values of the sloping test planes: 10 m square cells, 1 s steps, centred
// face depths, a minimum depth of 1 mm, steep-ground limits that the ground's cliffs exceed
// and a flow limit of 5 m/s. The grid size and the run lists are left to fill_runs.
void set_plane_controls(RunControl& rc);

// A change of the run control that moves the faces into rarer branches.
struct Variant {
  const char* name;
  void (*change)(RunControl&);
};

// The case as made, very deep water, velocities at the flow limit, flow fast enough to cross a
// small cell in a step, and ground that is nowhere steep; then `more`.
std::vector<Variant> plane_variants(std::initializer_list<Variant> more);

// A structure of kind `code` on face slot (fi, fj): face levels from `level` up by 0.1 m a
// kind, width `width`, discharge coefficient 0.45.
void set_structure(Model& m, int fi, int fj, int code, double level, double width);

template <class T>
bool same_bits(const Grid2<T>& a, const Grid2<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}
template <class T>
bool same_bits(const FacePlane<T>& a, const FacePlane<T>& b) {
  return same_bits(a.slots(), b.slots());
}
inline bool same_bits(const FaceCodes& a, const FaceCodes& b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y);
}

}  // namespace sheetflow::sweep_test
