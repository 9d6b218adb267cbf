/*
 * Turns the stages of the two cells beside a face into a velocity, and limits the velocity at an
 * outer face to outflow. structure_velocity builds the stages from ground plus depth_after_sweep,
 * then runs each formula whose kind bit is set and adds up the results. The formulas write into
 * c.formulas, the calling thread's own storage, and their flow is read straight after the call.
 */
#include "sheetflow/solver/structure_faces.h"

#include <cmath>
#include <utility>

#include "sheetflow/solver/structure_formulas.h"

namespace sheetflow::solver_detail {
namespace {

// sqrt(2g) as the single-precision value, applied to the face coefficient of weirs and gates.
constexpr double kSqrtTwoG = 4.429447174072266;

constexpr int kOpening = 1, kWeir = 2, kGate = 4, kOrifice = 8;

}  // namespace

double structure_velocity(SweepContext& c, const StructureFace& f) {
  const double z1 = c.Z(f.i1, f.j1);
  const double z2 = c.Z(f.i2, f.j2);
  const FaceLevels lv{z1 + c.depth_after_sweep(f.i1, f.j1), z2 + c.depth_after_sweep(f.i2, f.j2),
                      z1, z2};
  const double ground = (z1 + z2) / 2.0;
  const double width = f.x_face ? c.constants.cell_dy : c.constants.cell_dx;
  const double length = f.x_face ? c.constants.cell_dx : c.constants.cell_dy;
  const double coefficient = c.face_coefficient(f.fi, f.fj) * kSqrtTwoG;
  const int kinds = structure_kinds(c.face_code(f.fi, f.fj));

  double v = 0.0;
  if (kinds & kOpening) {
    // top refers to the stored table value, so the raise outlasts this call: with grounds 2.0 and
    // 3.0, a top of 2.2 is stored as 2.5.
    double& top = c.face_level[0].stored(f.fi, f.fj);
    if (top < ground) top = ground;
    opening_flow({lv, ground, c.face_width[0](f.fi, f.fj), f.roughness * std::sqrt(length), top},
                 c.constants.structure_weight, c.constants.minimum_depth, c.formulas.opening);
    v += c.formulas.opening.flow_per_depth / width;
  }
  if (kinds & kWeir) {
    weir_flow(
        {lv, std::as_const(c.face_level[1])(f.fi, f.fj), c.face_width[1](f.fi, f.fj), coefficient},
        c.constants.minimum_depth, c.formulas.weir);
    v += c.formulas.weir.flow_per_depth / width;
  }
  if (kinds & kGate) {
    gate_flow({lv, f.overflow_crest, f.overflow_width, coefficient,
               std::as_const(c.face_level[2])(f.fi, f.fj), c.face_width[2](f.fi, f.fj)},
              c.constants.minimum_depth, c.formulas.gate);
    v += c.formulas.gate.flow_per_depth / width;
  }
  if (kinds & kOrifice) {
    orifice_flow(
        {lv.eta1, lv.eta2, c.face_width[3](f.fi, f.fj), std::as_const(c.face_level[3])(f.fi, f.fj)},
        c.constants.minimum_depth, c.formulas.orifice);
    v += c.formulas.orifice.flow_per_mean_level / width;
  }
  return v;
}

// A depth equal to minimum_depth counts as dry. On the positive side -0.2 becomes 0; on the
// negative side it passes if the inside cell is wet.
double keep_outflow(double v, bool positive_side, double h_inside, double minimum_depth) {
  if (positive_side) {
    if (v < 0.0) return 0.0;
    if (h_inside <= minimum_depth && v >= 0.0) return 0.0;
    return v;
  }
  if (v > 0.0) return 0.0;
  if (h_inside <= minimum_depth && v <= 0.0) return 0.0;
  return v;
}

}  // namespace sheetflow::solver_detail
