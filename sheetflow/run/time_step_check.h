// The time step checked against the state it advances: the largest Courant number over the
// wet cells and the share of the depth variation that alternates between neighbours (the
// odd-even pattern an explicit step too long for the friction and the depth gradients leaves
// on the depths). Taken at the set-up and at every report time; over a limit, one warning line
// with the step, the cells and a time step that keeps the figure under the limit.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// The Courant number above which the step warns: the scheme moves water one cell per half
// step at most, so the figure must stay under 1 with a margin.
inline constexpr double kCourantLimit = 0.7;
// The odd-even share above which the step warns (see docs/warnings.md for the figures), when
// at least kPatternCells cells alternate: a handful of wet cells make no pattern.
inline constexpr double kOscillationLimit = 0.3;
inline constexpr long kPatternCells = 10;

struct CourantFigure {
  double value = 0.0;
  int I = 0;
  int J = 0;
};

struct OscillationFigure {
  double share = 0.0;  // 0 smooth .. 1 every wet cell alternates with its neighbours
  long alternating_cells = 0;
  int I = 0;  // the cell of the largest alternation
  int J = 0;
  double amplitude_m = 0.0;
};

// Largest (|u| + sqrt(g h)) dt / dx over the wet domain cells and both directions, with u the
// larger of the cell's two face velocities of the direction.
CourantFigure largest_courant(const Model& model);

// Odd-even share of the depths along the row runs and the column runs (wet cells only).
OscillationFigure depth_oscillation(const Model& model);

// Takes both figures for step `step` (the step about to run at the set-up), keeps the
// largest in the run's records and warns the first time one passes its limit.
void check_time_step(Model& model, int step);

}  // namespace sheetflow
