// What the run keeps besides the model state to tell the user how far its results can be
// trusted: the volume balance summed step by step, the time-step figures, the first output
// field that overflowed and the per-cell maxima. Plain values owned by the model, so that a
// checkpoint can carry them as they are.
#pragma once

#include <string>
#include <vector>

#include "recordio/grid.h"

namespace sheetflow {

// The balance at one report time; volumes in cubic metres, cumulative since the first step.
struct BalanceEntry {
  double time_s = 0.0;
  double rain_m3 = 0.0;          // rain on the domain cells (rain modes 1 to 4)
  double inflow_m3 = 0.0;        // point inflows (rain mode 0)
  double break_m3 = 0.0;         // break inflows through the faces the break records name
  double boundary_in_m3 = 0.0;   // entered over the faces at the ends of the runs
  double boundary_out_m3 = 0.0;  // left over those faces
  double pumped_m3 = 0.0;        // taken out by the pumps
  double clipped_m3 = 0.0;       // owed by cells below minimum_depth, which count as empty
  double stored_m3 = 0.0;        // on the domain cells above minimum_depth, open fraction each
  double residual_m3 = 0.0;      // in + clipped - out - pumped - change of stored
  // Of the water in, the clipped water and the water at the start; NaN while all are 0.
  double residual_percent = 0.0;
};

// The sums the balance carries from step to step.
struct VolumeBalanceSums {
  double rain_m3 = 0.0;
  double inflow_m3 = 0.0;
  double break_m3 = 0.0;
  double boundary_in_m3 = 0.0;
  double boundary_out_m3 = 0.0;
  double pumped_m3 = 0.0;
  // Stored and owed volume before the first step, the zero of the balance.
  double initial_stored_m3 = 0.0;
  double initial_clipped_m3 = 0.0;
  // driver.pumped_volume when the last step's sums were taken.
  double pumped_seen_m3 = 0.0;
  std::vector<BalanceEntry> entries;  // one per report time, in time order
};

// The largest Courant number and odd-even share of the depths seen at the checks so far.
struct TimeStepFigures {
  double max_courant = 0.0;
  int max_courant_step = 0;
  int max_courant_I = 0;
  int max_courant_J = 0;
  double oscillation = 0.0;
  int oscillation_step = 0;
  int oscillation_I = 0;
  int oscillation_J = 0;
  // The time step that keeps both figures under their limits at every check so far.
  double suggested_time_step_s = 0.0;
  bool courant_warned = false;
  bool oscillation_warned = false;
};

// Per-cell maxima over every step, kept only when asked for (--maxima).
struct CellMaxima {
  bool enabled = false;
  recordio::Grid2<double> depth;          // m above minimum_depth
  recordio::Grid2<double> speed;          // m/s at the cell centre
  recordio::Grid2<double> hazard;         // depth x (speed + 0.5), m2/s
  recordio::Grid2<double> time_of_depth;  // s, end of the step the peak depth was reached in
};

struct RunRecords {
  VolumeBalanceSums balance;
  TimeStepFigures time_step;
  // An output field too narrow for its value has been reported (once per run).
  bool field_overflow_warned = false;
  CellMaxima maxima;
};

}  // namespace sheetflow
