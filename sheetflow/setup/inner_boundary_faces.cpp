#include "sheetflow/setup/inner_boundary_faces.h"

#include <array>
#include <cmath>

namespace sheetflow {

namespace {

constexpr double kWeirCoefficientMin = 0.3700000047683716;
constexpr double kWeirCoefficientMax = 0.5699999928474426;
constexpr double kLevelMargin = 0.10000000149011612;
constexpr double kOrificeDefaultLevel = 3.0;

// Kinds as bits (kind k is bit k-1) for every face code 0..15, and back.
constexpr std::array<int, 16> kCodeKinds = {0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011,
                                            0b0101, 0b1001, 0b0110, 0b1010, 0b1100, 0b0111,
                                            0b1011, 0b1101, 0b1110, 0b1111};

int code_of_kinds(int kinds) {
  for (int code = 0; code < 16; ++code) {
    if (kCodeKinds[static_cast<std::size_t>(code)] == kinds) return code;
  }
  return 0;
}

int kinds_of_code(int code) {
  if (code < 0 || code > 15) return 0;
  return kCodeKinds[static_cast<std::size_t>(code)];
}

// 2 * trunc(v) + offset, clamped to lo .. hi; clamped as a real so that no out-of-range
// conversion can happen.
int doubled_index(double v, int offset, int lo, int hi) {
  const double d = 2.0 * std::trunc(v) + offset;
  if (d < lo) return lo;
  if (d > hi) return hi;
  return static_cast<int>(d);
}

// The two cells beside a face: for an x face left and right, for a y face below and above.
struct FaceCells {
  int Ia, Ja, Ib, Jb;
};

FaceCells cells_beside(Face f) {
  const int I = f.column / 2;
  const int J = f.row / 2;
  if (f.is_x_face) return {I, J, I + 1, J};
  return {I, J, I, J + 1};
}

// Raises, lowers or fills the kind's level from the ground beside the face, Za first.
void apply_level_rule(ModelArrays& a, Face f, int kind) {
  const FaceCells c = cells_beside(f);
  const double Za = a.Z(c.Ia, c.Ja);
  const double Zb = a.Z(c.Ib, c.Jb);
  double& level = a.face_level[static_cast<std::size_t>(kind - 1)](f.column, f.row);
  switch (kind) {
    case 1: {
      const double mean = (Za + Zb) / 2;
      if (mean > level) level = mean;
      break;
    }
    case 2:
      if (level < Za) level = Za + kLevelMargin;
      if (level < Zb) level = Zb + kLevelMargin;
      break;
    case 3:
      if (Za < level) level = Za - kLevelMargin;
      if (Zb < level) level = Zb - kLevelMargin;
      break;
    case 4:
      if (level <= 0.0) level = kOrificeDefaultLevel;
      break;
    default:
      break;
  }
}

}  // namespace

Face face_of_step(Corner a, Corner b, const FaceGrid& g) {
  if (a.x != b.x) {
    const int column =
        doubled_index(((a.x + b.x) / 2 - g.xllcorner + g.cell_dx / 2) / g.cell_dx, 0, 2,
                      2 * g.ncols);
    const int row = doubled_index((a.y - g.yllcorner) / g.cell_dy, 1, 1, 2 * g.nrows + 1);
    return {column, row, false};
  }
  const int row = doubled_index(((a.y + b.y) / 2 - g.yllcorner + g.cell_dy / 2) / g.cell_dy, 0,
                                2, 2 * g.nrows);
  const int column = doubled_index((a.x - g.xllcorner) / g.cell_dx, 1, 1, 2 * g.ncols + 1);
  return {column, row, true};
}

bool code_holds_kind(int code, int kind) {
  if (kind < 1 || kind > 4) return false;
  return (kinds_of_code(code) & (1 << (kind - 1))) != 0;
}

int code_with_kind(int code, int kind) {
  if (kind < 1 || kind > 4) return code;
  return code_of_kinds(kinds_of_code(code) | (1 << (kind - 1)));
}

void place_segment_structure(ModelArrays& a, Face f, SegmentStructure& s) {
  if (s.type == 2) {
    if (s.coefficient < kWeirCoefficientMin) s.coefficient = kWeirCoefficientMin;
    if (s.coefficient > kWeirCoefficientMax) s.coefficient = kWeirCoefficientMax;
  }
  a.face_coefficient(f.column, f.row) = s.coefficient;
  const int t = s.type;
  if (t < 1 || t > 4) return;

  int& code = a.face_code(f.column, f.row);
  double& width = a.face_width[static_cast<std::size_t>(t - 1)](f.column, f.row);
  double& level = a.face_level[static_cast<std::size_t>(t - 1)](f.column, f.row);
  if (code == 0) {
    code = t;
    width = s.width;
    level = s.level;
  } else if (code == t && width != s.width) {
    // A second structure of the same kind widens the opening; the levels are averaged.
    width = width + s.width;
    level = (s.level + level) / 2;
  } else if (!code_holds_kind(code, t)) {
    code = code_with_kind(code, t);
    width = s.width;
    level = s.level;
  } else {
    return;
  }
  apply_level_rule(a, f, t);
}

}  // namespace sheetflow
