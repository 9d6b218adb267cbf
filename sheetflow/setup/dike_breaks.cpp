/*
 * Loads the break files named in the dike list into the dike tables of the model and prepares
 * their series for the run. After all names are read, each file is read, checked and echoed to the
 * check unit, then its series is rescaled in place to seconds and discharge per unit width. The
 * time window comes last because it compares the rescaled times of all breaks. A bad point count,
 * a cell outside the grid or times that go back end the set-up with a FatalError.
 */
#include "sheetflow/setup/dike_breaks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "recordio/free_form.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "sheetflow/setup/setup_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

// A time as the user wrote it, without trailing zeros.
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// In seconds; a first time that is not below this value cannot lower the window start, which then
// becomes 0.
constexpr double kNoWindowStart = 100000000.0;

std::string where(int unit) { return recordio::record_place(unit); }

// Reads and echoes the five records of break file k.
void read_break_file(Model& model, int k) {
  static const recordio::Layout kLength("(A2, I6)");
  static const recordio::Layout kDescriptor("(A2, I6, 6I8)");
  static const recordio::Layout kWidth("(A2, F6.2)");
  // The echo has no decimals, so a width of 12.25 appears in the check file as 12.
  static const recordio::Layout kWidthEcho("(A2, F6.0)");
  // Ten values per record: 23 points take three records, and the inner group restarts at column 3
  // without reading the tag again.
  static const recordio::Layout kTimes("(A2, (T3, F6.2, 9F8.3))");
  static const recordio::Layout kValues("(A2, (T3, F6.2, 9F8.2))");
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int unit = kBreakFileBase + k;
  std::string tag(2, ' ');

  // A reference into the table, so the read below also sets the length that the conversion and the
  // window loop over. It must pass the range check before it bounds any row of the series.
  int& n = a.dike_series_length(k);
  recordio::read(unit, kLength, tag, n);
  recordio::write(kCheckUnit, kLength, tag, n);
  // The series table holds series_intervals + 1 points; a series needs a first and last one.
  if (n < 1 || n > rc.series_intervals + 1) {
    throw recordio::FatalError("break file " + where(unit) + ": point count " +
                               std::to_string(n) + " outside 1 .. " +
                               std::to_string(rc.series_intervals + 1));
  }

  // The seven descriptor entries of break k are not adjacent in the table (break fastest).
  recordio::ValueList cells;
  cells.add(tag);
  for (int e = 1; e <= 7; ++e) cells.add(a.dike_table(k, e));
  recordio::read(unit, kDescriptor, cells);
  recordio::OutputList echo;
  echo.add(tag);
  for (int e = 1; e <= 7; ++e) echo.add(a.dike_table(k, e));
  recordio::write(kCheckUnit, kDescriptor, echo);
  // Entries 1 and 2 are the cell indices; convert_break_series looks up the cover with them, so
  // they are checked here first.
  const int I = a.dike_table(k, 1);
  const int J = a.dike_table(k, 2);
  if (I < 1 || I > rc.ncols || J < 1 || J > rc.nrows) {
    throw recordio::FatalError("break file " + where(unit) + ": break cell (" +
                               std::to_string(I) + ", " + std::to_string(J) +
                               ") outside the grid of " + std::to_string(rc.ncols) + " x " +
                               std::to_string(rc.nrows) + " cells");
  }

  recordio::read(unit, kWidth, tag, a.dike_width(k));
  recordio::write(kCheckUnit, kWidthEcho, tag, a.dike_width(k));
  recordio::read(unit, kTimes, tag, a.dike_series_time.row(k, 0, n - 1));
  // Times that go back make the break's time window and its interpolation meaningless; a
  // repeated or swapped line in the file reads this way, and the run would write nothing.
  for (int i = 1; i < n; ++i) {
    const double before = a.dike_series_time(i - 1, k);
    const double now = a.dike_series_time(i, k);
    // Equal times pass, so 0, 5, 5 is accepted as a jump, while 0, 5, 4 stops at point 3. The
    // check runs before the conversion, so the message shows the times in the file's own unit.
    if (!(now < before)) continue;
    throw recordio::FatalError(
        recordio::record_place(unit, recordio::record_number(unit)) + ": break time " +
        std::to_string(i + 1) + " \"" + shown(now) + "\" comes before time " + std::to_string(i) +
        " \"" + shown(before) +
        "\": the times of a break series must not go back (is a line repeated or two swapped?)");
  }
  recordio::write(kCheckUnit, kTimes, tag, a.dike_series_time.row(k, 0, n - 1));
  recordio::read(unit, kValues, tag, a.dike_series_value.row(k, 0, n - 1));
  recordio::write(kCheckUnit, kValues, tag, a.dike_series_value.row(k, 0, n - 1));
}

}  // namespace

// Overwrites the series, so it must run exactly once per break, after read_break_file has filled
// the cell, width and length; a second call would scale everything again.
void convert_break_series(Model& model, int k) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int I = a.dike_table(k, 1);
  const int J = a.dike_table(k, 2);
  const bool takes_dike_inflow = rc.rain_mode == 0 || rc.rain_mode == 3 || rc.rain_mode == 4;
  for (int i = 0; i < a.dike_series_length(k); ++i) {
    // The inflow passes the open fraction of the cell; the square root as in the face fluxes.
    double w = 1.0;
    if (rc.cover_fraction_switch != 0) w = 1 - a.cover(I, J);
    if (w <= 0.0) recordio::write_free(recordio::kConsole, "aas problem:", w);
    a.dike_series_time(i, k) = a.dike_series_time(i, k) * rc.seconds_per_time_unit;
    if (takes_dike_inflow) {
      // With a value of 120, a width of 10 and a cover of 0.36, w is 0.64 and the result is 120 /
      // (10 * 0.8) = 15.
      a.dike_series_value(i, k) = a.dike_series_value(i, k) / (a.dike_width(k) * std::sqrt(w));
    } else {
      // The times stay converted, so this break still counts in the time window.
      a.dike_series_value(i, k) = 0.0;
    }
  }
}

void set_dike_window(Model& model) {
  RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  double start = kNoWindowStart;
  bool lowered = false;
  double end = 0.0;
  for (int k = 1; k <= rc.dike_flag; ++k) {
    // Times within a series do not go back, so its first and last points bound it. Series over
    // 3600 .. 7200 and 1800 .. 5400 give the window 1800 .. 7200.
    const double first = a.dike_series_time(0, k);
    const double last = a.dike_series_time(a.dike_series_length(k) - 1, k);
    if (first < start) {
      start = first;
      lowered = true;
    }
    if (last > end) end = last;
  }
  rc.dike_window_start = lowered ? start : 0.0;
  // With no last time above 0, 48 intervals give an end of 172800 s.
  rc.dike_window_end = end == 0.0 ? rc.series_intervals * 3600.0 : end;
}

// Expects the dike list unit to be open already and closes it at the end. A dike_flag of 0 skips
// both loops but still sets the window.
void read_dike_breaks(Model& model) {
  static const recordio::Layout kName("(A20)");
  ModelArrays& a = model.a;
  const int count = model.rc.dike_flag;
  for (int k = 1; k <= count; ++k) {
    recordio::read(kDikeListUnit, kName, a.dike_name(k));
    recordio::write(kCheckUnit, kName, a.dike_name(k));
  }
  for (int k = 1; k <= count; ++k) {
    const int unit = kBreakFileBase + k;
    recordio::open(unit, a.dike_name(k), recordio::Status::kOld);
    read_break_file(model, k);
    convert_break_series(model, k);
    recordio::close(unit);
  }
  set_dike_window(model);
  recordio::close(kDikeListUnit);
}

}  // namespace sheetflow
