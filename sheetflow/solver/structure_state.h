// Output storage of the structure flow formulas. Every thread of a sweep owns its own: each
// formula writes the flow per depth the sweep reads on every call, so nothing read depends on
// an earlier call.
#pragma once

namespace sheetflow {

// Discharge from cell 1 to cell 2 of a face, its derivatives with respect to the two
// stages, and the discharge divided by the mean depth of the two cells.
struct DischargeOutput {
  double q12 = 0.0;
  double dq12_deta1 = 0.0;
  double dq12_deta2 = 0.0;
  double flow_per_depth = 0.0;
};

// The gate gives no derivatives; its overflow part is a weir with its own storage.
struct GateOutput {
  double q12 = 0.0;
  double flow_per_depth = 0.0;
  DischargeOutput overflow;
};

// The orifice divides by the mean of the two levels, not by a depth.
struct OrificeOutput {
  double q12 = 0.0;
  double flow_per_mean_level = 0.0;
};

struct StructureOutputs {
  DischargeOutput opening;  // kind 1
  DischargeOutput weir;     // kind 2
  GateOutput gate;          // kind 3
  OrificeOutput orifice;    // kind 4
};

}  // namespace sheetflow
