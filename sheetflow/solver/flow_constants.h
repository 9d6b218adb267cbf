// Constants of the momentum rule and of the friction update that both sweeps use. Several are
// the single-precision values of their decimal forms (4/3 as 1.3333333730697632): the flow
// formulas are defined with them.
#pragma once

namespace sheetflow::solver_detail {

inline constexpr double kGravity = 9.805999755859375;
inline constexpr double kFourThirds = 1.3333333730697632;
inline constexpr double kTwoThirds = 0.6666666865348816;
// A velocity term below this is no flow.
inline constexpr double kNegligible = 1.0000000031710769e-30;
// Water at least this deep moving at most this fast has no transport term.
inline constexpr double kDeepSlowDepth = 2.0;
inline constexpr double kDeepSlowVelocity = 0.10000000149011612;
// Flow is fast when it would cross a good part of a cell in one step:
// kFastFlowFactor (dt |u|)^2 / (kFastFlowArea dx dy) > 1.
inline constexpr double kFastFlowFactor = 10.0;
inline constexpr double kFastFlowArea = 0.36000001430511475;

}  // namespace sheetflow::solver_detail
