// The interactive variogram fit of the rain-gauge totals: gauge pairs and their distances,
// the sort by distance, the distance intervals and their listing, the Newton fit of C and
// Alpha (retried when it fails), the fitted-variance table and the spread of the totals.
#pragma once

#include "sheetflow/kriging/variogram_types.h"

namespace sheetflow {

// Fills `pairs` (room for n(n-1)/2) in the order i = 1 .. n-1, j = i+1 .. n and writes the
// largest and smallest distance on the console.
void build_gauge_pairs(const RainGauges& gauges, GaugePairs& pairs);

// Orders the pairs by increasing distance: a bubble sort that moves larger distances to the
// front, one console line per pass with the number of entries of the pass, then a reversal.
// Pairs of equal distance end in the reverse of their order before the sort.
void sort_pairs_by_distance(GaugePairs& pairs);

// Groups the sorted pairs into at most 100 intervals of P / nint pairs (the last takes the
// rest; fewer than 40 pairs make one interval) and writes one console record per interval.
VariogramIntervals group_pairs_into_intervals(const GaugePairs& pairs);

// Lists the intervals on the console in pages of 23, waiting for the return key between
// pages.
void list_intervals(const VariogramIntervals& intervals);

// The whole fit for the gauges. Stops the run (code 2000) after ten failed Newton fits.
VariogramFit fit_variogram(const RainGauges& gauges, GaugePairs& pairs,
                           double variogram_parameter);

}  // namespace sheetflow
