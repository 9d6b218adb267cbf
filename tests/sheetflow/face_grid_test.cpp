#include "sheetflow/face_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace sheetflow {
namespace {

// Every face of a kind on the lattice 1 .. 2n+3 has a slot of its own: a distinct value
// written to each face reads back unchanged once all are written.
TEST(FacePlaneTest, EveryFaceOfAKindKeepsItsOwnValue) {
  constexpr int kCols = 4, kRows = 3;
  for (const FaceKind kind : {FaceKind::x, FaceKind::y}) {
    SCOPED_TRACE(kind == FaceKind::x ? "x faces" : "y faces");
    FacePlane<double> plane;
    plane.resize(kind, kCols, kRows);
    std::set<std::pair<int, int>> faces;
    for (int j = 1; j <= 2 * kRows + 3; ++j) {
      for (int i = 1; i <= 2 * kCols + 3; ++i) {
        if (plane.holds(i, j)) faces.insert({i, j});
      }
    }
    // x faces: i = 1, 3 .. 2n+3 by j = 2 .. 2m+2; y faces the other way round.
    const std::size_t expected =
        kind == FaceKind::x ? (kCols + 2) * (kRows + 1) : (kCols + 1) * (kRows + 2);
    EXPECT_EQ(faces.size(), expected);
    for (const auto& [i, j] : faces) plane(i, j) = 1000.0 * i + j;
    for (const auto& [i, j] : faces) EXPECT_EQ(plane(i, j), 1000.0 * i + j) << i << "," << j;
  }
}

// Positions that are not faces of the kind (cell centres, corners, the other kind, outside
// the lattice) read as zero, whatever the faces hold.
TEST(FacePlaneTest, PositionsOffTheFacesReadAsZero) {
  FacePlane<double> u;
  u.resize(FaceKind::x, 2, 2, 7.5);
  struct Case {
    int i, j;
    double value;
  };
  const Case cases[] = {
      {3, 2, 7.5},  // x face between cells (1, 1) and (2, 1)
      {1, 6, 7.5},  // west edge face of row 3
      {2, 3, 0.0},  // a y face
      {2, 2, 0.0},  // cell centre
      {3, 3, 0.0},  // corner
      {0, 2, 0.0},  // below the lattice
      {9, 2, 0.0},  // beyond it
  };
  for (const Case& c : cases) EXPECT_EQ(u.at_lattice(c.i, c.j), c.value) << c.i << "," << c.j;
}

// The codes of an x face and of the y face that would share its slot stay apart.
TEST(FaceCodesTest, XAndYFacesOfTheSameSlotAreDistinct) {
  FaceCodes codes;
  codes.resize(3, 3);
  codes(5, 4) = 2;  // east face of cell (2, 2): slot (2, 2) of the x faces
  codes(4, 5) = 9;  // north face of cell (2, 2): slot (2, 2) of the y faces
  EXPECT_EQ(codes(5, 4), 2);
  EXPECT_EQ(codes(4, 5), 9);
  EXPECT_EQ(codes.at_lattice(4, 4), 0);
  EXPECT_EQ(codes.at_lattice(5, 5), 0);
  codes.fill(0);
  EXPECT_EQ(codes.at_lattice(5, 4) + codes.at_lattice(4, 5), 0);
}

}  // namespace
}  // namespace sheetflow
