// How the forcing's per-cell passes visit the domain cells, worked out once per run from the
// column runs, the point sources and the pumps, and kept by the step loop.
#pragma once

#include <cstdint>
#include <vector>

#include "sheetflow/model.h"
#include "sheetflow/run/domain_cells_in_order.h"

namespace sheetflow {

// The domain cells of one row from column `first` to column `last`, stored side by side.
struct RowSpan {
  int J = 0;
  int first = 0;
  int last = 0;
};

// One visit of a cell by the column-run order of the domain cells.
struct CellVisit {
  int I = 0;
  int J = 0;
};

struct ForcingPlan {
  // The domain cells as rows of side-by-side cells, in storage order; empty when the column
  // runs share a cell or leave the arrays (the updates then follow the column runs).
  std::vector<RowSpan> rows;
  // True when no step writes an inflow except at the cells of `inflow_visits` (point sources
  // and pumps, no rain field): the clear and the inflow-rate sum may then visit only those.
  bool sparse_inflow = false;
  // The visits of the column-run order that fall on a source or pump cell, in that order.
  std::vector<CellVisit> inflow_visits;
  // Set by the forcing once it has cleared every domain cell's inflow under this plan: from
  // then on the cells outside `inflow_visits` hold +0.
  bool rest_cleared = false;
  // True when a rain field writes every domain cell's inflow and no pump changes one: each
  // inflow is then worked out from what the step's rain gives (the inflow per station of
  // station rain, the two series indices of gridded rain), so a step whose rain gives the
  // same has every inflow, and so the inflow-rate sum, of the step before.
  bool rain_sum_reusable = false;
  // The inflow-rate sum of the last step that added it up, once known, and what the rain gave
  // then, as bits; `step_rain` is the current step's, kept here to be reused.
  bool rain_sum_known = false;
  double rain_sum = 0.0;
  std::vector<std::uint64_t> summed_rain;
  std::vector<std::uint64_t> step_rain;
  // Station rain under rain_sum_reusable: once a pass has set every domain cell's inflow from
  // `cells_rain` (per station, as in DriverState::station_rain), the later steps whose rain
  // gives the same amounts, to the bit, leave the cells alone and count in `owed_steps` the
  // rain totals each cell is still owed, added later in the same order (settle_rain_totals).
  bool cells_hold_rain = false;
  std::vector<StationRainStep> cells_rain;
  int owed_steps = 0;
  // The blocks and buffers of the inflow-rate sum over every domain cell, kept from step to
  // step so that the sum allocates nothing after the first.
  InOrderScratch<double> rate_sum_scratch;
};

// The plan for the run as set up in `model`; the run lists, sources and pumps stay fixed.
ForcingPlan plan_forcing(const Model& model);

}  // namespace sheetflow
