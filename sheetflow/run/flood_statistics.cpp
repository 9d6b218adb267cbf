/*
 * Takes one snapshot of each real cell: raises its peak depth, steps its wet state and moves its
 * front time. The state and start time persist in the model arrays between calls, so snapshots
 * must come in rising time order for the spans to add up.
 */
#include "sheetflow/run/flood_statistics.h"

#include "sheetflow/run/step_times.h"

namespace sheetflow {
namespace {

// The depth ratio to a dike cell below which the flood front has not yet arrived: the
// single-precision 0.01.
constexpr double kFrontDepthRatio = 0.009999999776482582;

constexpr int kDry = 0;
constexpr int kFlooded = 1;
constexpr int kEnded = 2;

}  // namespace

void update_flood_statistics(Model& model, int t_sec, double t_units) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const double threshold = rc.wet_threshold;
  const int end_sec = truncate_to_int(rc.end_time * rc.seconds_per_time_unit);

  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      const double h = a.depth_after_sweep(I, J);
      if (h > a.peak_depth(I, J)) a.peak_depth(I, J) = h;

      int& state = a.wet_state(I, J);
      if (h >= threshold && state != kFlooded) {
        state += 1;
        a.wet_start_time(I, J) = t_sec;
      }
      // Runs after the start test, so a cell first wet at the end time passes through all three
      // states in one call and adds a span of zero.
      if (state != kDry && (t_sec >= end_sec || h < threshold)) state += 1;
      if (state == kEnded) {
        a.flood_duration(I, J) += (t_sec - a.wet_start_time(I, J)) / 86400.0;
        state = kDry;
      }

      for (int d = 1; d <= rc.dike_flag; ++d) {
        const double g = a.depth_after_sweep(a.dike_table(d, 1), a.dike_table(d, 2));
        // Overwritten at each snapshot with a low ratio, so the latest such time stays; a dry dike
        // cell is skipped to avoid dividing by zero.
        if (g != 0.0 && h / g <= kFrontDepthRatio) a.front_time(I, J) = t_units;
      }
    }
  }
}

}  // namespace sheetflow
