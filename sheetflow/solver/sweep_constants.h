// The values a sweep's formulas read, worked out once per sweep from the run control: those
// of both directions, and those along the march (the faces ahead) and across it (the faces
// the friction update sets) of the sweep's axis. Every kernel of the sweep takes them from
// here, so that no two copies can differ.
#pragma once

#include "sheetflow/model.h"
#include "sheetflow/solver/flow_constants.h"

namespace sheetflow::solver_detail {

enum class SweepAxis { x, y };

struct SweepConstants {
  double theta = 0.0, minimum_depth = 0.0, time_step = 0.0;
  double tau = 0.0;  // half the time step
  double cell_dx = 0.0, cell_dy = 0.0;
  double structure_weight = 0.0, flow_limit = 0.0;
  double dike_coefficient = 0.0, sign_factor = 0.0;
  double slope_limit = 0.0, ground_level_limit = 0.0, level_threshold = 0.0;
  int solver_index_limit = 0;
  // For the steep and fast flow tests: kFastFlowArea dx dy.
  double fast_flow_area = 0.0;
  // Cell lengths along and across the march, and the speeds at which water crosses a cell
  // along and across it in one step (length / dt).
  double along_length = 0.0, across_length = 0.0;
  double along_crossing_speed = 0.0, across_crossing_speed = 0.0;
  // Depth a cell is left with when the face ahead is wet but every other face of the pair is
  // dry: minimum_depth in the x sweep, 0 in the y sweep.
  double isolated_depth = 0.0;
};

inline SweepConstants sweep_constants(const RunControl& rc, SweepAxis axis) {
  const bool x = axis == SweepAxis::x;
  SweepConstants k;
  k.theta = rc.theta;
  k.minimum_depth = rc.minimum_depth;
  k.time_step = rc.time_step;
  k.tau = 0.5 * rc.time_step;
  k.cell_dx = rc.cell_dx;
  k.cell_dy = rc.cell_dy;
  k.structure_weight = rc.structure_weight;
  k.flow_limit = rc.flow_limit;
  k.dike_coefficient = rc.dike_coefficient;
  k.sign_factor = rc.sign_factor;
  k.slope_limit = rc.slope_limit;
  k.ground_level_limit = rc.ground_level_limit;
  k.level_threshold = rc.level_threshold;
  k.solver_index_limit = rc.solver_index_limit;
  k.fast_flow_area = kFastFlowArea * rc.cell_dx * rc.cell_dy;
  const double crossing_x = rc.cell_dx / rc.time_step, crossing_y = rc.cell_dy / rc.time_step;
  k.along_length = x ? rc.cell_dx : rc.cell_dy;
  k.across_length = x ? rc.cell_dy : rc.cell_dx;
  k.along_crossing_speed = x ? crossing_x : crossing_y;
  k.across_crossing_speed = x ? crossing_y : crossing_x;
  k.isolated_depth = x ? rc.minimum_depth : 0.0;
  return k;
}

}  // namespace sheetflow::solver_detail
