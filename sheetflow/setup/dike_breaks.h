// Dike breaks: the dike list (unit 24) names one break file per break (units 751, 752, ...);
// each gives the inflow cell, its faces, a width and a discharge series.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// Converts the series of break k as read into seconds and discharge per unit width through
// the open fraction of the break cell (zero for rain modes that take no dike inflow).
void convert_break_series(Model& model, int k);

// The span of all break series in seconds: the earliest first time (0 without breaks) and the
// latest last time (series_intervals hours when no series ends after 0).
void set_dike_window(Model& model);

}  // namespace sheetflow
