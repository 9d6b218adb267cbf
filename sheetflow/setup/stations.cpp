/*
 * Loads the stations of the manhole or rainfall file and works out where they act. The rain mode
 * decides the path: modes 1 to 4 take each station as a rain gauge with coordinates, and mode 0
 * with source_switch set takes it as a point source in a cell. Sources are checked against the row
 * runs once all are read, while gauges of modes 1 and 3 are matched to cells by distance. The
 * station map is written last, because it must show the result of that matching.
 */
#include "sheetflow/setup/stations.h"

#include <climits>
#include <cmath>
#include <string>

#include "recordio/free_form.h"
#include "recordio/input_layouts.h"
#include "recordio/message_text.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/setup/setup_steps.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

constexpr int kStopPositionError = 3001;
constexpr int kStopRainMode = 2000;
constexpr double kFarAway = 1.0000000200408773E+20;

// The two tests exclude each other, and a mode outside 0 to 4 meets neither.
bool reads_gauges(const RunControl& rc) { return rc.rain_mode >= 1 && rc.rain_mode <= 4; }
bool reads_sources(const RunControl& rc) { return rc.rain_mode == 0 && rc.source_switch != 0; }

// Reads and echoes station k's position record and series; returns the position as read.
struct Position {
  int I = 0, J = 0;
  double x = 0.0, y = 0.0;
};

Position read_station(Model& model, int k) {
  static const recordio::Layout kByCell(recordio::input_layouts::station_by_cell);
  static const recordio::Layout kByCoordinates(recordio::input_layouts::station_by_coordinates);
  static const recordio::Layout kSeries(recordio::input_layouts::station_series);
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  std::string tag(2, ' ');
  Position p;
  // A reference into the model, so the read stores the number there directly, before its range is
  // checked.
  int& number = a.station_number(k);
  if (rc.station_record_variant == 0) {
    recordio::read(kStationFileUnit, kByCell, tag, number, p.I, p.J, a.station_value(k));
    recordio::write(kCheckUnit, kByCell, tag, number, p.I, p.J, a.station_value(k));
  } else {
    recordio::read(kStationFileUnit, kByCoordinates, tag, number, p.x, p.y, a.station_value(k));
    recordio::write(kCheckUnit, kByCoordinates, tag, number, p.x, p.y, a.station_value(k));
  }
  // The number indexes the series tables wherever the station's series is applied.
  if (number < 1 || number > rc.station_flag) {
    throw recordio::FatalError("station file " + recordio::record_place(kStationFileUnit) +
                               ": station number " + std::to_string(number) + " outside 1 .. " +
                               std::to_string(rc.station_flag));
  }
  // Columns 0 to series_intervals, both included: 24 intervals take 25 values.
  auto series = a.station_series.row(k, 0, rc.series_intervals);
  recordio::read(kStationFileUnit, kSeries, tag, series);
  recordio::write(kCheckUnit, kSeries, tag, series);
  return p;
}

// A rain gauge stands at the lower-left corner of its cell, or at its coordinates.
void place_gauge(Model& model, int k, const Position& p) {
  RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  if (rc.station_record_variant == 0) {
    rc.station_index_flag = 1;
    // I = 3 with xllcorner 1000 and cell_dx 50 gives 1000 + 2 * 50 = 1100.
    a.station_x(k) = rc.xllcorner + (p.I - 1) * rc.cell_dx;
    a.station_y(k) = rc.yllcorner + (p.J - 1) * rc.cell_dy;
    return;
  }
  a.station_x(k) = p.x;
  a.station_y(k) = p.y;
}

void place_source(Model& model, int k, const Position& p) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  if (rc.station_record_variant == 0) {
    a.ireg(1, k) = p.I;
    a.ireg(2, k) = p.J;
    return;
  }
  a.ireg(1, k) = cell_index_of(p.x, rc.xllcorner, rc.cell_dx);
  a.ireg(2, k) = cell_index_of(p.y, rc.yllcorner, rc.cell_dy);
}

// The first point source outside every row run stops the run.
void check_source_positions(const Model& model) {
  const ModelArrays& a = model.a;
  for (int k = 1; k <= model.rc.station_flag; ++k) {
    if (in_row_runs(a, model.rc.NDX1, a.ireg(1, k), a.ireg(2, k))) continue;
    recordio::write_free(recordio::kConsole, "ireg(1,),ireg(1,) station position error!",
                         a.ireg(1, k), a.ireg(2, k));
    throw recordio::StopRun(
        kStopPositionError,
        "point source " + std::to_string(k) + " of the manhole or rainfall file lies in cell I = " +
            std::to_string(a.ireg(1, k)) + ", J = " + std::to_string(a.ireg(2, k)) +
            ", outside every row run of valid cells; check its position against the grid");
  }
}

// The map as "RA" records (southern row first) and as the raster "thiesms.grd".
void write_station_map(Model& model) {
  const RunControl& rc = model.rc;
  // Built on each call rather than kept static, since the record width follows ncols.
  const recordio::Layout kMapRow = recordio::row_layout("(A2, {}I8)", rc.ncols);
  ModelArrays& a = model.a;
  for (int J = 1; J <= rc.nrows; ++J) {
    recordio::write(kCheckUnit, kMapRow, "RA", a.cell_station.row(J, 1, rc.ncols));
  }
  // Overwrites raster_buffer for the whole grid, including cells outside the column runs.
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) a.raster_buffer(I, J) = a.cell_station(I, J);
  }
  const recordio::RasterHeader header{rc.ncols,    rc.nrows,   rc.xllcorner,
                                      rc.yllcorner, rc.cellsize, rc.NODATA_value};
  recordio::write_raster(kThiessenUnit, header, a.raster_buffer);
  recordio::close(kThiessenUnit);
}

}  // namespace

int cell_index_of(double v, double corner, double size) {
  // The 1 is added before truncation, so a point just below the corner gets index 0, outside the
  // grid: with corner 100 and size 50, v = 90 gives 0.8 and so 0, while v = 130 gives 1.6 and so
  // 1.
  const double index = std::trunc((v - corner) / size + 1);
  // Written as a negation so that NaN leaves here too. Both limits must come before the cast,
  // which is undefined for a double outside the int range.
  if (!(index > INT_MIN)) return INT_MIN;
  if (index > INT_MAX) return INT_MAX;
  return static_cast<int>(index);
}

// Both end columns of a run belong to it, and a row may have several runs, so the scan goes on
// until one matches.
bool in_row_runs(const ModelArrays& a, int ndx1, int I, int J) {
  for (int r = 1; r <= ndx1; ++r) {
    if (a.NDX(r) == J && a.NDXX(r, 1) <= I && I <= a.NDXX(r, 2)) return true;
  }
  return false;
}

void map_nearest_stations(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  // Cells outside the column runs keep what the map held.
  for_each_domain_cell(rc, a, [&](int I, int J) {
    double best = kFarAway;
    // The search starts afresh for each cell and compares with every station. dx = 300 and dy =
    // 400 give 0.5 km, which replaces a best of 0.7 but not another 0.5. The map receives the
    // station's number, not its place k in the file.
    for (int k = 1; k <= rc.station_flag; ++k) {
      const double dx = a.x(I, J) - a.station_x(k);
      const double dy = a.y(I, J) - a.station_y(k);
      const double km = std::sqrt(dx * dx + dy * dy) / 1000;
      if (km < best) {
        best = km;
        a.cell_station(I, J) = a.station_number(k);
      }
    }
  });
}

void read_stations(Model& model) {
  RunControl& rc = model.rc;
  recordio::skip_records(kStationFileUnit, 2);
  if (reads_gauges(rc) || reads_sources(rc)) {
    const bool gauges = reads_gauges(rc);
    for (int k = 1; k <= rc.station_flag; ++k) {
      const Position p = read_station(model, k);
      if (gauges) {
        place_gauge(model, k, p);
      } else {
        place_source(model, k, p);
      }
    }
    // Runs after the loop, so every source has been read and echoed before a bad position stops
    // the run.
    if (!gauges) check_source_positions(model);
  }
  // For a mode outside the range the loop above was passed over, so only the two leading records
  // have been read when the run stops here.
  if (rc.rain_mode < 0 || rc.rain_mode > 4) {
    throw recordio::StopRun(kStopRainMode, "rain_mode \"" + std::to_string(rc.rain_mode) +
                                               "\" of the run-control file (record R5) must be "
                                               "0 to 4");
  }
  // Relies on the coordinates that place_gauge set. In the other modes the map is written below as
  // it stands.
  if (rc.rain_mode == 1 || rc.rain_mode == 3) map_nearest_stations(model);
  write_station_map(model);
}

}  // namespace sheetflow
