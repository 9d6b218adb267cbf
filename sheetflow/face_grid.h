// Values on the faces of the cells, addressed by the doubled index of the half-cell lattice
// that the grid file, the structure records and the snapshots use: the x face between cells
// (I, J) and (I+1, J) is (2I+1, 2J), the y face between (I, J) and (I, J+1) is (2I, 2J+1).
// Only one lattice position in four is a face of a given kind, so each kind keeps one slot
// per face, at (i/2, j/2), instead of a whole lattice that leaves three slots in four unused.
// The slots take the shape of the cell arrays, (0 .. ncols+2) x (0 .. nrows+2), so that a
// cell and its east (x) or north (y) face have the same position in their arrays.
#pragma once

#include "recordio/grid.h"

namespace sheetflow {

enum class FaceKind { x, y };

// One value per face of one kind, over the lattice 1 .. 2*ncols+3 by 1 .. 2*nrows+3.
template <class T>
class FacePlane {
 public:
  void resize(FaceKind kind, int ncols, int nrows, T fill = T()) {
    kind_ = kind;
    hi1_ = 2 * ncols + 3;
    hi2_ = 2 * nrows + 3;
    values_.resize(0, ncols + 2, 0, nrows + 2, fill);
  }
  void fill(T value) { values_.fill(value); }

  // The value of the face at lattice position (i, j), which must be a face of this kind.
  T& operator()(int i, int j) {
    FLOOD_CHECK_INDEX(holds(i, j));
    return values_(i >> 1, j >> 1);
  }
  const T& operator()(int i, int j) const {
    FLOOD_CHECK_INDEX(holds(i, j));
    return values_(i >> 1, j >> 1);
  }

  // Whether lattice position (i, j) is a face of this kind: x faces lie at odd i and even j,
  // y faces at even i and odd j.
  bool holds(int i, int j) const {
    const int odd_i = kind_ == FaceKind::x ? 1 : 0;
    return i >= 1 && i <= hi1_ && j >= 1 && j <= hi2_ && (i & 1) == odd_i && (j & 1) != odd_i;
  }
  // The value at any lattice position: zero where no face of this kind lies.
  T at_lattice(int i, int j) const { return holds(i, j) ? (*this)(i, j) : T(); }

  FaceKind kind() const { return kind_; }
  // Upper bounds of the lattice, whose lower bounds are 1.
  int lattice_hi1() const { return hi1_; }
  int lattice_hi2() const { return hi2_; }
  // The slots, one per face at (i/2, j/2): for prefetching and whole-array comparisons.
  const recordio::Grid2<T>& slots() const { return values_; }
  // The first slot, for loops that address faces by their position in the cell arrays.
  T* slot_data() { return values_.data(); }

 private:
  FaceKind kind_ = FaceKind::x;
  int hi1_ = 0, hi2_ = 0;
  recordio::Grid2<T> values_;
};

// Structure codes (kinds 0 .. 15) of the x and the y faces.
struct FaceCodes {
  void resize(int ncols, int nrows) {
    x.resize(FaceKind::x, ncols, nrows, 0);
    y.resize(FaceKind::y, ncols, nrows, 0);
  }
  void fill(int value) {
    x.fill(value);
    y.fill(value);
  }
  // The code of the face at (i, j): an x face when i is odd, a y face when it is even.
  int& operator()(int i, int j) { return (i & 1) != 0 ? x(i, j) : y(i, j); }
  int operator()(int i, int j) const { return (i & 1) != 0 ? x(i, j) : y(i, j); }
  // The code at any lattice position: zero where no face lies.
  int at_lattice(int i, int j) const { return x.holds(i, j) ? x(i, j) : y.at_lattice(i, j); }

  FacePlane<int> x, y;
};

}  // namespace sheetflow
