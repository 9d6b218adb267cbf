/*
 * Reads the last tables of the run-control file and the output names of the file list into the
 * model. Both units are read in sequence, so the order of the calls is the order of the records.
 * For output stations and pumps, points are turned into cells between the read and the echo, and a
 * point outside the row runs ends the run after the echo. The unit numbers and names gathered on
 * the way are what the station files are opened with at the end.
 */
#include "sheetflow/setup/run_tables.h"

#include <cmath>
#include <string>
#include <vector>

#include "recordio/free_form.h"
#include "recordio/input_layouts.h"
#include "recordio/file_roles.h"
#include "recordio/output_layouts.h"
#include "sheetflow/check_file.h"

namespace sheetflow {

namespace {

using recordio::Layout;

constexpr int kPositionStopCode = 3001;

// Two label lines before each table.
void skip_labels() {
  // The read takes no values but still moves past the two label records; without this call a
  // reader would take label text as data.
  static const Layout kSkip(recordio::input_layouts::two_label_lines);
  recordio::read(kRunControlUnit, kSkip);
}

// Unit numbers base + 1, base + 2, ... and their list in the check file, ten per record.
void number_units(Array1<int>& units, int count, int base) {
  static const Layout kUnitList("(T3, I6, 9I8)");
  for (int k = 1; k <= count; ++k) units(k) = base + k;
  recordio::write(kCheckUnit, kUnitList, units.slice(1, count));
}

void read_snapshot_times(Model& model) {
  static const Layout kR10(recordio::input_layouts::run_control_R10);
  std::string tag(2, ' ');
  skip_labels();
  read_echoed(kRunControlUnit, kR10, tag, model.a.snapshot_time.slice(1, model.rc.snapshot_count));
}

// A point given by coordinates (x or y non-zero) takes the cell under it; otherwise it
// keeps the indices of its record.
void locate(const RunControl& rc, double x, double y, int& I, int& J) {
  if (x == 0.0 && y == 0.0) return;
  I = cell_index(x, rc.xllcorner, rc.cellsize);
  J = cell_index(y, rc.yllcorner, rc.cellsize);
}

void read_output_stations(Model& model) {
  static const Layout kR11(recordio::input_layouts::run_control_R11);
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int N3 = rc.station_output_count;
  std::string tag(2, ' ');
  skip_labels();
  // One read serves the whole table: the list gathers the tag and then five places per station, in
  // record order, and the read fills them.
  recordio::ValueList values;
  values.add(tag);
  for (int s = 1; s <= N3; ++s) {
    values.add(a.IA(s));
    values.add(a.IB(s));
    values.add(a.station_x_out(s));
    values.add(a.station_y_out(s));
    values.add(a.station_extra(s));
  }
  recordio::read(kRunControlUnit, kR11, values);

  // Built after locate has run for each station, so the check file shows the cell in use rather
  // than the indices as read.
  recordio::OutputList echo;
  echo.add(tag);
  for (int s = 1; s <= N3; ++s) {
    locate(rc, a.station_x_out(s), a.station_y_out(s), a.IA(s), a.IB(s));
    echo.add(a.IA(s));
    echo.add(a.IB(s));
    echo.add(a.station_x_out(s));
    echo.add(a.station_y_out(s));
    echo.add(a.station_extra(s));
  }
  recordio::write(kCheckUnit, kR11, echo);

  // A loop of its own after the echo, so the check file already holds every station when the first
  // bad one stops the run.
  for (int s = 1; s <= N3; ++s) {
    if (on_row_run(model, a.IA(s), a.IB(s))) continue;
    recordio::write_free(recordio::kConsole, "IA(),IB() station position error!", s, a.IA(s),
                         a.IB(s));
    throw recordio::StopRun(
        kPositionStopCode,
        "output station " + std::to_string(s) + " (run-control record R11) lies in cell I = " +
            std::to_string(a.IA(s)) + ", J = " + std::to_string(a.IB(s)) +
            ", outside every row run of valid cells; check its I, J or x, y");
  }
}

// Snapshot names, then station names, one (A20) record each; the list ends here.
void read_output_file_names(Model& model) {
  static const Layout kName("(A20)");
  ModelArrays& a = model.a;
  for (int k = 1; k <= model.rc.snapshot_count; ++k) {
    read_echoed(kFileListUnit, kName, a.snapshot_name(k));
  }
  for (int s = 1; s <= model.rc.station_output_count; ++s) {
    read_echoed(kFileListUnit, kName, a.station_name(s));
  }
  recordio::close(kFileListUnit);
  // A repeated or shifted name must not overwrite an input or another output.
  std::vector<recordio::NamedFile> outputs;
  for (int k = 1; k <= model.rc.snapshot_count; ++k) {
    outputs.push_back({"snapshot " + std::to_string(k), a.snapshot_name(k)});
  }
  for (int s = 1; s <= model.rc.station_output_count; ++s) {
    outputs.push_back({"station output " + std::to_string(s), a.station_name(s)});
  }
  // Snapshots and stations stand in one list, so a name shared between the two kinds can be found,
  // and this happens before open_station_files opens any of them.
  recordio::check_planned_outputs(outputs);
}

void read_pump_cells(Model& model) {
  static const Layout kR12(recordio::input_layouts::run_control_R12);
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int count = rc.pump_flag;
  std::string tag(2, ' ');
  // Element 0 is unused so that p counts from 1 as in the model arrays: 3 pumps take 4 elements.
  // The list built below refers to these elements, so the vectors must keep their size until the
  // read is done.
  std::vector<double> x(count > 0 ? count + 1 : 1, 0.0);
  std::vector<double> y(x.size(), 0.0);
  skip_labels();
  recordio::ValueList values;
  values.add(tag);
  for (int p = 1; p <= count; ++p) {
    values.add(a.npum(p, 1));
    values.add(a.npum(p, 2));
    values.add(x[p]);
    values.add(y[p]);
  }
  recordio::read(kRunControlUnit, kR12, values);

  recordio::OutputList echo;
  echo.add(tag);
  for (int p = 1; p <= count; ++p) {
    locate(rc, x[p], y[p], a.npum(p, 1), a.npum(p, 2));
    echo.add(a.npum(p, 1));
    echo.add(a.npum(p, 2));
    echo.add(x[p]);
    echo.add(y[p]);
  }
  recordio::write(kCheckUnit, kR12, echo);

  for (int p = 1; p <= count; ++p) {
    if (on_row_run(model, a.npum(p, 1), a.npum(p, 2))) continue;
    recordio::write_free(recordio::kConsole, "npum(,1),npum(,2) station position error!", p,
                         a.npum(p, 1), a.npum(p, 2));
    throw recordio::StopRun(
        kPositionStopCode,
        "pump " + std::to_string(p) + " (run-control record R12) lies in cell I = " +
            std::to_string(a.npum(p, 1)) + ", J = " + std::to_string(a.npum(p, 2)) +
            ", outside every row run of valid cells; check its I, J or x, y");
  }
}

// Start and failure stages and times, then discharges (the factor of R8 is applied at the
// end of the set-up).
void read_pump_tables(Model& model) {
  static const Layout kR13(recordio::input_layouts::run_control_R13);
  static const Layout kR14(recordio::input_layouts::run_control_R14);
  ModelArrays& a = model.a;
  const int count = model.rc.pump_flag;
  std::string tag(2, ' ');
  skip_labels();
  recordio::ValueList values;
  values.add(tag);
  for (int p = 1; p <= count; ++p) {
    values.add(a.pump_start_stage(p));
    values.add(a.pump_failure_stage(p));
    values.add(a.pump_start_time(p));
    values.add(a.pump_failure_time(p));
  }
  recordio::read(kRunControlUnit, kR13, values);
  recordio::OutputList echo;
  echo.add(tag);
  for (int p = 1; p <= count; ++p) {
    echo.add(a.pump_start_stage(p));
    echo.add(a.pump_failure_stage(p));
    echo.add(a.pump_start_time(p));
    echo.add(a.pump_failure_time(p));
  }
  recordio::write(kCheckUnit, kR13, echo);

  skip_labels();
  read_echoed(kRunControlUnit, kR14, tag, a.pump_discharge.slice(1, count));
}

void read_halving_time(RunControl& rc) {
  static const Layout kR15(recordio::input_layouts::run_control_R15);
  std::string tag(2, ' ');
  skip_labels();
  read_echoed(kRunControlUnit, kR15, tag, rc.halving_time);
}

// Needs the units set by number_units and the names from read_output_file_names. The files are
// left open after the header record.
void open_station_files(Model& model) {
  static const Layout kHeader(recordio::output_layouts::station_header);
  ModelArrays& a = model.a;
  for (int s = 1; s <= model.rc.station_output_count; ++s) {
    recordio::open(a.station_unit(s), a.station_name(s), recordio::Status::kUnknown);
    recordio::write(a.station_unit(s), kHeader, "timesec elevation waterstage");
  }
}

}  // namespace

int cell_index(double v, double origin, double cellsize) {
  // v = 260 with origin 100 and cell size 50 gives 3.2, hence index 4. The negated test that
  // follows also catches NaN, which 0 / 0 gives when v equals the origin and the cell size is
  // zero; casting NaN or a value beyond int is undefined.
  const double cells = std::fabs(v - origin) / cellsize;
  // Far outside any grid (or a zero cell size): an index the position check refuses.
  if (!(cells < 2147483646.0)) return 2147483647;
  return static_cast<int>(cells) + 1;
}

// Run r covers row NDX(r) from column NDXX(r, 1) to NDXX(r, 2), both ends included: a run of row 5
// over columns 3 to 8 accepts (8, 5) and refuses (9, 5). With no runs the answer is false.
bool on_row_run(const Model& model, int I, int J) {
  const ModelArrays& a = model.a;
  for (int r = 1; r <= model.rc.NDX1; ++r) {
    if (a.NDX(r) == J && a.NDXX(r, 1) <= I && I <= a.NDXX(r, 2)) return true;
  }
  return false;
}

void read_run_tables(Model& model) {
  RunControl& rc = model.rc;
  read_snapshot_times(model);
  number_units(model.a.snapshot_unit, rc.snapshot_count, kSnapshotBase);
  number_units(model.a.station_unit, rc.station_output_count, kStationOutputBase);
  read_output_stations(model);
  read_output_file_names(model);
  // With pump_flag 0 the label lines of R12 to R14 are not skipped either, so the file must go
  // straight on to those of R15.
  if (rc.pump_flag != 0) {
    read_pump_cells(model);
    read_pump_tables(model);
  }
  read_halving_time(rc);
  recordio::close(kRunControlUnit);
  open_station_files(model);
}

}  // namespace sheetflow
