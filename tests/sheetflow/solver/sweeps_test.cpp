// Small grids run through the two sweeps: still water stays still, water runs downhill with
// the right sign, structures block or pass it, outer faces only let it leave, break inflows
// add it, and the y sweep mirrors the x sweep.
#include "sheetflow/solver/sweeps.h"
#include "../full_grid_runs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sheetflow {
namespace {

constexpr double kMinimumDepth = 0.001;

// A rectangle of ncols x nrows valid cells, flat ground at 0, depth 1 m, 20 m square cells,
// no structures, no rain.
Model make_box(int ncols, int nrows) {
  Model m;
  RunControl& rc = m.rc;
  rc.ncols = ncols;
  rc.nrows = nrows;
  rc.cell_dx = rc.cell_dy = rc.cellsize = 20.0;
  rc.NDX1 = rc.NU = nrows;
  rc.NDY1 = rc.NV = ncols;
  rc.time_step = 1.0;
  rc.theta = 0.5;
  rc.minimum_depth = kMinimumDepth;
  rc.structure_weight = 0.5;
  rc.flow_limit = 10.0;
  rc.dike_coefficient = 1.0;
  rc.slope_limit = 1.0;
  rc.ground_level_limit = 4000.0;
  rc.solver_index_limit = 1;
  allocate_model_arrays(m);
  fill_full_grid_runs(m);
  ModelArrays& a = m.a;
  a.xman.fill(0.03);
  a.depth_after_sweep.fill(kMinimumDepth);
  a.D.fill(kMinimumDepth);
  a.depth_at_entry.fill(kMinimumDepth);
  for (int j = 1; j <= nrows; ++j) {
    for (int i = 1; i <= ncols; ++i) a.depth_after_sweep(i, j) = 1.0;
  }
  return m;
}

double volume(const Model& m) {
  double v = 0.0;
  for (int j = 1; j <= m.rc.nrows; ++j) {
    for (int i = 1; i <= m.rc.ncols; ++i) v += m.a.depth_after_sweep(i, j);
  }
  return v;
}

void step(Model& m) {
  sweep_x(m);
  sweep_y(m);
}

// Marks the outer face (fi, fj) as an open boundary next to cell (i, j), as the set-up does.
void open_outer_face(Model& m, int fi, int fj, int i, int j, double width) {
  m.a.face_code(fi, fj) = 1;
  m.a.face_width[0](fi, fj) = width;
  m.a.face_level[0](fi, fj) = m.a.Z(i, j);
  m.a.face_coefficient(fi, fj) = m.a.xman(i, j);
}

TEST(Sweeps, StillFlatPoolStaysStill) {
  Model m = make_box(3, 3);
  for (int n = 0; n < 20; ++n) step(m);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(testing::Message() << "cell " << i << "," << j);
      EXPECT_EQ(m.a.depth_after_sweep(i, j), 1.0);
      EXPECT_EQ(m.a.D(i, j), 1.0);
      EXPECT_EQ(m.a.U(2 * i + 1, 2 * j), 0.0);
      EXPECT_EQ(m.a.V(2 * i, 2 * j + 1), 0.0);
    }
  }
}

TEST(Sweeps, StillPoolOverUnevenGroundStaysStill) {
  Model m = make_box(3, 3);
  // Level 5 m everywhere over ground that varies.
  const double ground[3][3] = {{1.0, 2.0, 0.5}, {3.0, 1.5, 2.5}, {0.0, 4.0, 1.0}};
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      m.a.Z(i, j) = ground[j - 1][i - 1];
      m.a.depth_after_sweep(i, j) = 5.0 - ground[j - 1][i - 1];
    }
  }
  for (int n = 0; n < 20; ++n) step(m);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(m.a.Z(i, j) + m.a.depth_after_sweep(i, j), 5.0) << i << "," << j;
    }
  }
}

TEST(Sweeps, WaterRunsDownhillInBothDirections) {
  struct Case {
    const char* name;
    double first, last;  // depths of the first and last cell; the middle holds 1 m
    int face;            // doubled index of the face next to the high end
    double sign;         // expected sign of its velocity
  };
  for (const Case& t : {Case{"higher in the west", 2.0, 1.0, 3, 1.0},
                        Case{"higher in the east", 1.0, 2.0, 5, -1.0}}) {
    SCOPED_TRACE(t.name);
    Model row = make_box(3, 1);
    row.a.depth_after_sweep(1, 1) = t.first;
    row.a.depth_after_sweep(3, 1) = t.last;
    const double before = volume(row);
    sweep_x(row);
    EXPECT_NE(row.a.U(t.face, 2), 0.0);
    EXPECT_EQ(std::copysign(1.0, row.a.U(t.face, 2)), t.sign);
    EXPECT_NEAR(volume(row), before, 1e-12);  // closed box
    // The high end loses water.
    EXPECT_LT(row.a.depth_after_sweep(t.sign > 0 ? 1 : 3, 1), 2.0);

    Model column = make_box(1, 3);
    column.a.depth_after_sweep(1, 1) = t.first;
    column.a.depth_after_sweep(1, 3) = t.last;
    sweep_y(column);
    EXPECT_NE(column.a.V(2, t.face), 0.0);
    EXPECT_EQ(std::copysign(1.0, column.a.V(2, t.face)), t.sign);
  }
}

TEST(Sweeps, YSweepOfAColumnMirrorsXSweepOfARow) {
  Model row = make_box(4, 1);
  Model column = make_box(1, 4);
  const double depth[4] = {1.5, 0.7, 0.2, 0.9};
  const double ground[4] = {0.0, 0.3, 0.1, -0.2};
  for (int k = 1; k <= 4; ++k) {
    row.a.depth_after_sweep(k, 1) = column.a.depth_after_sweep(1, k) = depth[k - 1];
    row.a.Z(k, 1) = column.a.Z(1, k) = ground[k - 1];
    row.a.lateral_inflow(k, 1) = column.a.lateral_inflow(1, k) = 1e-5 * k;
  }
  for (int n = 0; n < 30; ++n) {
    sweep_x(row);
    sweep_y(column);
  }
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(row.a.depth_after_sweep(k, 1), column.a.depth_after_sweep(1, k));
    EXPECT_EQ(row.a.U(2 * k + 1, 2), column.a.V(2, 2 * k + 1));
  }
}

TEST(Sweeps, ClosedBoxKeepsItsVolume) {
  Model m = make_box(5, 4);
  for (int j = 1; j <= 4; ++j) {
    for (int i = 1; i <= 5; ++i) {
      m.a.Z(i, j) = 0.1 * ((i * 7 + j * 3) % 5);
      m.a.depth_after_sweep(i, j) = 0.05 + 0.3 * ((i + 2 * j) % 3);
    }
  }
  const double before = volume(m);
  for (int n = 0; n < 200; ++n) step(m);
  EXPECT_NEAR(volume(m), before, 1e-9);
  for (int j = 1; j <= 4; ++j) {
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(std::isfinite(m.a.depth_after_sweep(i, j)));
  }
}

TEST(Sweeps, WeirAboveTheWaterBlocksTheFace) {
  Model m = make_box(3, 1);
  m.a.depth_after_sweep(1, 1) = 3.0;
  m.a.face_code(3, 2) = 2;  // weir between cells 1 and 2
  m.a.face_level[1](3, 2) = 10.0;
  m.a.face_width[1](3, 2) = 20.0;
  m.a.face_coefficient(3, 2) = 0.5;
  for (int n = 0; n < 5; ++n) step(m);
  EXPECT_EQ(m.a.U(3, 2), 0.0);
  EXPECT_EQ(m.a.depth_after_sweep(1, 1), 3.0);
  // Lowered below the water, the same weir passes water east.
  m.a.face_level[1](3, 2) = 0.5;
  sweep_x(m);
  EXPECT_GT(m.a.U(3, 2), 0.0);
  EXPECT_LT(m.a.depth_after_sweep(1, 1), 3.0);
}

TEST(Sweeps, OpeningRaisesItsTopToTheMeanGround) {
  Model m = make_box(3, 1);
  m.a.Z(1, 1) = 2.0;
  m.a.Z(2, 1) = 1.0;
  m.a.depth_after_sweep(2, 1) = 0.2;  // level 1.2 below the mean ground: channel flow
  m.a.face_code(3, 2) = 1;
  m.a.face_width[0](3, 2) = 20.0;
  m.a.face_level[0](3, 2) = 0.0;
  sweep_x(m);
  EXPECT_EQ(m.a.face_level[0](3, 2), 1.5);
  EXPECT_GT(m.a.U(3, 2), 0.0);
}

// A row of three cells whose ground falls by 1 m from each cell to the next in the
// direction `fall` (+1 east, -1 west), 1 m deep except a shallow lowest cell: the boundary
// opening's top is raised to the mean ground of the end pair, and the shallow end cell's
// level lies below it, so the opening runs as a channel.
Model sloping_row(int fall) {
  Model m = make_box(3, 1);
  for (int i = 1; i <= 3; ++i) m.a.Z(i, 1) = fall > 0 ? 3.0 - i : i - 1.0;
  m.a.depth_after_sweep(fall > 0 ? 3 : 1, 1) = 0.2;
  return m;
}

TEST(Sweeps, OpenOuterFaceOnlyLetsWaterLeave) {
  struct Case {
    const char* name;
    int fall;     // direction the ground falls
    int face;     // doubled column of the open face
    int end;      // its cell
    double sign;  // sign of the velocity when water leaves; 0 when it may not move
  };
  for (const Case& t : {Case{"east face, ground falling east", 1, 7, 3, 1.0},
                        Case{"east face, ground falling west", -1, 7, 3, 0.0},
                        Case{"west face, ground falling west", -1, 1, 1, -1.0},
                        Case{"west face, ground falling east", 1, 1, 1, 0.0}}) {
    SCOPED_TRACE(t.name);
    Model m = sloping_row(t.fall);
    open_outer_face(m, t.face, 2, t.end, 1, 20.0);
    Model closed = sloping_row(t.fall);
    sweep_x(m);
    sweep_x(closed);
    const double v = m.a.U(t.face, 2);
    if (t.sign == 0.0) {
      EXPECT_EQ(v, 0.0);
      EXPECT_EQ(volume(m), volume(closed));
      continue;
    }
    EXPECT_NE(v, 0.0);
    EXPECT_EQ(std::copysign(1.0, v), t.sign);
    EXPECT_LT(volume(m), volume(closed));
  }
}

TEST(Sweeps, OuterFacesIgnoredBelowTheSolverIndexLimit) {
  Model m = sloping_row(1);
  m.rc.solver_index_limit = 5;
  open_outer_face(m, 7, 2, 3, 1, 20.0);
  Model closed = sloping_row(1);
  closed.rc.solver_index_limit = 5;
  sweep_x(m);
  sweep_x(closed);
  EXPECT_EQ(m.a.U(7, 2), 0.0);
  EXPECT_EQ(volume(m), volume(closed));
}

TEST(Sweeps, OuterYFaceAcrossTheXMarchDrains) {
  // A 3 x 2 box falling to the south with open south faces on row 1: the x sweep evaluates
  // them across its march with the column pair (I, 1), (I, 2).
  Model m = make_box(3, 2);
  for (int i = 1; i <= 3; ++i) {
    m.a.Z(i, 2) = 1.0;
    m.a.depth_after_sweep(i, 1) = 0.2;
    open_outer_face(m, 2 * i, 1, i, 1, 20.0);
  }
  m.a.depth_after_sweep(1, 1) = 0.3;  // something to march on in row 1
  sweep_x(m);
  for (int i = 1; i <= 3; ++i) EXPECT_LT(m.a.V(2 * i, 1), 0.0) << i;
}

TEST(Sweeps, IsolatedWetFaceCarriesNothing) {
  for (const bool along_x : {true, false}) {
    SCOPED_TRACE(along_x ? "x sweep" : "y sweep");
    Model m = along_x ? make_box(4, 3) : make_box(3, 4);
    m.a.depth_after_sweep.fill(0.0);
    // Two wet cells 1.5 mm deep, the first 1 m higher: the face between them is wet, the
    // six other faces of the pair are not.
    const int li = along_x ? 2 : 2, lj = along_x ? 2 : 2;
    const int ri = along_x ? 3 : 2, rj = along_x ? 2 : 3;
    m.a.depth_after_sweep(li, lj) = m.a.depth_after_sweep(ri, rj) = 0.0015;
    m.a.Z(li, lj) = 1.0;
    FacePlane<double>& vel = along_x ? m.a.U : m.a.V;
    const int fi = along_x ? 2 * li + 1 : 2 * li, fj = along_x ? 2 * lj : 2 * lj + 1;
    vel(fi, fj) = 0.3;
    along_x ? sweep_x(m) : sweep_y(m);
    EXPECT_EQ(vel(fi, fj), 0.0);
  }
}

// One break record at cell (i, j) through the face of the given code.
void add_break(Model& m, int i, int j, int code, double value) {
  m.rc.dike_count = m.rc.dike_flag = 1;
  m.a.dike_table.resize(1, 1, 1, 7, 0);
  m.a.dike_value_x.resize(1, 1, value);
  m.a.dike_value_y.resize(1, 1, value);
  m.a.dike_table(1, 1) = i;
  m.a.dike_table(1, 2) = j;
  m.a.dike_table(1, 3) = 1;
  m.a.dike_table(1, 4) = code;
}

TEST(Sweeps, BreakInflowThroughAnyFaceAddsWater) {
  // The same inflow through the west face (code 1) and through the east face (code 3, whose
  // sum carries sign_factor) raises a dry cell alike.
  double raised[2] = {0.0, 0.0};
  const int codes[2] = {1, 3};
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(codes[n]);
    Model m = make_box(3, 1);
    m.rc.dike_coefficient = 0.5;
    m.a.depth_after_sweep.fill(0.0);
    add_break(m, 2, 1, codes[n], 4.0);
    sweep_x(m);
    // Every face dry: only the break flux 0.5 x 4 over half a second changes the depth.
    //   D = 0 - 0.5 [(0 - 0)/20 + (FE - FW)/20 - 0]/1 with FW = 2 (west) or FE = -2 (east)
    const double fw = codes[n] == 1 ? 2.0 : 0.0, fe = codes[n] == 3 ? -2.0 : 0.0;
    EXPECT_EQ(m.a.depth_after_sweep(2, 1),
              0.0 - 0.5 * ((0.0 - 0.0) / 20.0 + (fe - fw) / 20.0 - 0.0) / 1.0);
    raised[n] = m.a.depth_after_sweep(2, 1);
  }
  EXPECT_EQ(raised[0], raised[1]);
  EXPECT_GT(raised[0], 0.0);
}

TEST(Sweeps, BreakFaceLosesItsStructure) {
  // The west face of cell 2 is cleared when cell 2 starts a pair, its east face when it
  // ends one; the y sweep clears the codes it uses the same way. The first cell of a row
  // never ends an x pair, so its east break face keeps its structure in the x sweep, while
  // the y sweep, marching across it, clears it.
  struct Case {
    const char* name;
    bool along_x;
    int code, fi, fj;
    int cell_i = 2;
    int code_after = 0;
  };
  for (const Case& t :
       {Case{"x sweep, west face", true, 1, 3, 4}, Case{"x sweep, east face", true, 3, 5, 4},
        Case{"x sweep, north face", true, 4, 4, 5}, Case{"y sweep, south face", false, 2, 4, 3},
        Case{"y sweep, north face", false, 4, 4, 5}, Case{"y sweep, east face", false, 3, 5, 4},
        Case{"x sweep, east face of a first cell", true, 3, 3, 4, 1, 2},
        Case{"y sweep, east face of a first cell", false, 3, 3, 4, 1, 0}}) {
    SCOPED_TRACE(t.name);
    Model m = make_box(3, 3);
    add_break(m, t.cell_i, 2, t.code, 0.1);
    m.a.face_code(t.fi, t.fj) = 2;
    m.a.face_level[1](t.fi, t.fj) = 10.0;
    t.along_x ? sweep_x(m) : sweep_y(m);
    EXPECT_EQ(m.a.face_code(t.fi, t.fj), t.code_after);
  }
}

TEST(Sweeps, VelocityIsCappedAtTheFlowLimit) {
  Model m = make_box(3, 1);
  m.rc.flow_limit = 0.05;
  m.a.depth_after_sweep(1, 1) = 3.0;
  sweep_x(m);
  EXPECT_EQ(m.a.U(3, 2), 0.05);
}

// Friction update of the face across the march in very deep water (mean depth at least
// level_threshold): the velocity divides by the speed formed with the mean of the four
// nearest velocities along the march. A two-cell column in the x sweep and a two-cell row
// in the y sweep give the same numbers.
TEST(Sweeps, DeepWaterCrossFaceUsesTheSpeedOfTheFace) {
  constexpr double kH1 = 5000.01, kH2 = 5000.0, kV = 1e-6, kN = 20.0;
  // Every face flux but the one across is 0 (the along faces carry equal fluxes in and out),
  // so the march depths are h -+ tau F / d with F = sqrt(p) hface v.
  const double F = 1.0 * (0.5 * kH1 + 0.5 * kH2) * kV;
  const double hB = kH1 - 0.5 * ((F - 0.0) / 20.0 + 0.0 - 0.0) / 1.0;
  const double hT = kH2 - 0.5 * ((0.0 - F) / 20.0 + 0.0 - 0.0) / 1.0;
  const double hm = (hB + hT) / 2.0;
  const double S = (hB - hT) / 20.0 - (0.0 + 0.0) / 2.0 * kV / hm / 9.805999755859375;
  // The four along velocities are 0.5 and 0.25 in pairs (each cell gets equal ones on its two
  // along faces), so their mean 0.375 is exact whatever the order of the sum.
  const double mean = 0.375;
  const double speed_form =
      S * std::pow(hm, 1.3333333730697632) / (kN * kN * std::sqrt(mean * mean + kV * kV));
  const double X = std::pow(hm, 1.3333333730697632) * S / (kN * kN);
  ASSERT_GT(std::fabs(speed_form - X / std::sqrt(std::fabs(X))), 0.01);

  for (const bool across_x_march : {true, false}) {
    SCOPED_TRACE(across_x_march ? "y face after the x march" : "x face after the y march");
    Model m = across_x_march ? make_box(1, 2) : make_box(2, 1);
    m.a.xman.fill(kN);
    FacePlane<double>& across = across_x_march ? m.a.V : m.a.U;
    FacePlane<double>& along = across_x_march ? m.a.U : m.a.V;
    const int fi = across_x_march ? 2 : 3, fj = across_x_march ? 3 : 2;
    m.a.depth_after_sweep(1, 1) = kH1;
    m.a.depth_after_sweep(across_x_march ? 1 : 2, across_x_march ? 2 : 1) = kH2;
    across(fi, fj) = kV;
    if (across_x_march) {
      along(fi - 1, fj - 1) = along(fi + 1, fj - 1) = 0.25;  // west and east faces of B
      along(fi - 1, fj + 1) = along(fi + 1, fj + 1) = 0.5;   // and of T
    } else {
      along(fi - 1, fj - 1) = along(fi - 1, fj + 1) = 0.25;  // south and north faces of W
      along(fi + 1, fj - 1) = along(fi + 1, fj + 1) = 0.5;   // and of E
    }
    across_x_march ? sweep_x(m) : sweep_y(m);
    EXPECT_EQ(across(fi, fj), speed_form);
  }
}

// A mean ground above ground_level_limit selects the hydraulic-radius velocity of the level
// slope, at the face between a pair of the march and at a face across it, in both sweeps.
TEST(Sweeps, HighGroundUsesTheHydraulicRadiusVelocity) {
  const double eta1 = 10.0 + 1.1, eta2 = 10.0 + 1.0;
  const double h_mean = (1.1 + 1.0) / 2.0;
  const double Rh = 20.0 * h_mean / (2.0 * h_mean + 20.0);
  const double steep = std::pow(Rh, 0.6666666865348816) * std::sqrt(std::fabs(eta1 - eta2) / 20.0) /
                       ((0.03 + 0.03) / 2.0);
  struct Case {
    const char* name;
    int ncols, nrows;
    bool x_sweep;
    bool along_u;  // the face checked carries U (else V)
  };
  for (const Case& t : {Case{"x sweep, face of the pair", 2, 1, true, true},
                        Case{"x sweep, face across", 1, 2, true, false},
                        Case{"y sweep, face of the pair", 1, 2, false, false},
                        Case{"y sweep, face across", 2, 1, false, true}}) {
    SCOPED_TRACE(t.name);
    double result[2] = {0.0, 0.0};
    for (const double limit : {5.0, 4000.0}) {
      Model m = make_box(t.ncols, t.nrows);
      m.rc.ground_level_limit = limit;
      m.a.Z.fill(10.0);
      m.a.depth_after_sweep(1, 1) = 1.1;
      t.x_sweep ? sweep_x(m) : sweep_y(m);
      result[limit < 10.0 ? 0 : 1] = t.along_u ? m.a.U(3, 2) : m.a.V(2, 3);
    }
    EXPECT_EQ(result[0], steep);
    EXPECT_GT(result[1], 0.0);
    EXPECT_NE(result[1], steep);
  }
}

}  // namespace
}  // namespace sheetflow
