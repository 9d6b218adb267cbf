// The first value an output cannot print: a depth, velocity or volume too large for the fixed
// field its file gives it shows as asterisks. That happens only when the run has gone
// unstable, long before a depth stops being a number, so the first one is told at once, in one
// line naming the file, the cell or record and the step, and pointing to the time step.
#pragma once

#include <string>

#include "recordio/grid.h"
#include "sheetflow/model.h"

namespace sheetflow {

// Whether `value` fits the field Fw.d as the record writer prints it.
bool fits_fixed(double value, int width, int decimals);

// Warns, the first time in the run, that `what` (e.g. "the depth") of `value` at `where` does
// not fit the Fw.d field of `file`.
void warn_field_overflow(Model& model, const std::string& file, const std::string& where,
                         const std::string& what, double value, int width, int decimals);

// Looks for a cell I = 1 .. ncols, J = 1 .. nrows of `grid` whose value does not fit Fw.d and
// warns for the largest such one. Does nothing once a field has overflowed.
void check_grid_fields(Model& model, const std::string& file, const std::string& what,
                       const recordio::Grid2<double>& grid, int width, int decimals);

}  // namespace sheetflow
