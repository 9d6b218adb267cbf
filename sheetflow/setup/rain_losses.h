// Rainfall after losses: the infiltration curve, the constant loss, the losses taken off the
// station series (rain modes 1 and 3) or off the kriged field (modes 2 and 4), and the volume
// that infiltrates.
#pragma once

#include "sheetflow/model.h"

namespace sheetflow {

// fp(i), i = 0 .. series_intervals: the mean infiltration rate of the hour starting at i
// time scales, by the trapezoid rule on two half hours, times infiltration_factor.
void compute_infiltration_curve(Model& model);

// The constant loss per interval m: 0 when loss_option is 0, otherwise the mean station
// value, and then the curve no longer applies (fp cleared).
double constant_loss(Model& model);

// Takes the losses m + fp(t) off the station series of rain modes 1 and 3 and returns the
// volume (m3) infiltrated over the column-run cells, counted on the series as read.
double take_station_losses(Model& model, double m);

}  // namespace sheetflow
