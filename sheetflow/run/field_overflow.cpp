/*
 * Detects values too wide for a fixed output field and warns about them once per run. The grid
 * scan tests cells with the fit check and hands the largest misfit to the warning routine, which
 * other writers can also call directly. Both share a flag in the model's records, so the first
 * warning silences all later ones.
 */
#include "sheetflow/run/field_overflow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "recordio/fields.h"
#include "recordio/warnings.h"

namespace sheetflow {

// For F8.3 the quick limit is 10^(8-3-2) = 1000. Larger magnitudes are formatted and searched for
// asterisks, since the sign matters: 1000.000 fills the 8 places, -1000.000 needs 9.
bool fits_fixed(double value, int width, int decimals) {
  // Well inside the field: the sign and the digits before the point leave room.
  if (std::fabs(value) < std::pow(10.0, width - decimals - 2)) return true;
  char text[128];
  // A field as wide as the buffer or wider is not formatted and counts as fitting.
  if (width >= static_cast<int>(sizeof text)) return true;
  recordio::format_fixed(text, width, decimals, value);
  return std::memchr(text, '*', static_cast<std::size_t>(width)) == nullptr;
}

void warn_field_overflow(Model& model, const std::string& file, const std::string& where,
                         const std::string& what, double value, int width, int decimals) {
  if (model.records.field_overflow_warned) return;
  model.records.field_overflow_warned = true;
  char shown[48];
  std::snprintf(shown, sizeof shown, "%.6g", value);
  recordio::warn("step " + std::to_string(model.driver.step) + ": " + what + " of " + shown +
                 " at " + where + " does not fit the F" + std::to_string(width) + "." +
                 std::to_string(decimals) + " field of \"" + file +
                 "\", which shows asterisks there: the run is going unstable; shorten the "
                 "time_step (record R2)");
}

void check_grid_fields(Model& model, const std::string& file, const std::string& what,
                       const recordio::Grid2<double>& grid, int width, int decimals) {
  if (model.records.field_overflow_warned) return;
  const RunControl& rc = model.rc;
  double worst = 0.0;
  int worst_I = 0, worst_J = 0;
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      const double v = grid(I, J);
      // NaN and infinity are passed over; of equal magnitudes the first in row order is kept.
      if (!std::isfinite(v) || std::fabs(v) <= std::fabs(worst)) continue;
      // Only misfits raise `worst`, so in F8.3 a fitting 5000 cannot hide a -2000 that does not
      // fit.
      if (fits_fixed(v, width, decimals)) continue;
      worst = v;
      worst_I = I;
      worst_J = J;
    }
  }
  // Cell indices start at 1, so 0 means no misfit was found.
  if (worst_I == 0) return;
  warn_field_overflow(model, file,
                      "cell I = " + std::to_string(worst_I) + ", J = " + std::to_string(worst_J),
                      what, worst, width, decimals);
}

}  // namespace sheetflow
