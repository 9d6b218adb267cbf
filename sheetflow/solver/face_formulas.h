// The two small formulas every path of the sweeps shares, the one cell or face at a time and
// the batched ones alike, so that each is written once.
#pragma once

#include <cmath>

namespace sheetflow::solver_detail {

// Face depth carried from the two cells: theta weights the lower-index cell.
inline double face_depth(double theta, double h_low_index, double h_high_index) {
  return theta * h_low_index + (1.0 - theta) * h_high_index;
}

// |v| is at most flow_limit. Inline: every face velocity of the march passes through it.
inline double cap_velocity(double v, double flow_limit) {
  return std::fabs(v) > flow_limit ? std::copysign(flow_limit, v) : v;
}

// Inflow of a break record through one face of its cell: sqrt(p) of the cell x
// dike_coefficient x the record's dike value; through an east or north face it runs against
// the positive direction and carries sign_factor.
inline double break_inflow(double sqrt_p, double dike_coefficient, double dike_value) {
  return sqrt_p * (dike_coefficient * dike_value);
}
inline double break_inflow_against(double sqrt_p, double dike_coefficient, double dike_value,
                                   double sign_factor) {
  return sqrt_p * sign_factor * (dike_coefficient * dike_value);
}

}  // namespace sheetflow::solver_detail
