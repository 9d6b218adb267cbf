#include "sheetflow/run/snapshots.h"

#include <cmath>

#include "recordio/output_layouts.h"
#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "sheetflow/run/field_overflow.h"
#include "sheetflow/run/flood_statistics.h"
#include "sheetflow/run/record_pieces.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

// Snapshot k is written on unit 200 + k; in the raster form the file of prefix r goes to
// unit 200 + k + 100 * r.
constexpr int kRasterFileCount = 10;
constexpr const char* kRasterPrefixes[kRasterFileCount] = {"df0", "dfz", "uu0", "vv0", "uva",
                                                           "rai", "dur", "max", "u00", "v00"};
enum RasterFile { kDf0, kDfz, kUu0, kVv0, kUva, kRai, kDur, kMax, kU00, kV00 };

// First unit tried for a snapshot file whose own unit is taken by another open file (a
// station file when there are more than a hundred stations).
constexpr int kSpareUnitBase = 100000;

int open_snapshot_file(int unit, const std::string& name) {
  if (recordio::is_open(unit)) {
    unit = kSpareUnitBase;
    while (recordio::is_open(unit)) ++unit;
  }
  recordio::open(unit, name, recordio::Status::kUnknown);
  return unit;
}

// Writes the cells (I, J) of I = i_first .. i_last, J = j_first .. j_last, row after row,
// eight values per record with no break between rows.
// `what` names the values for the warning when one does not fit its field.
template <class Value>
void write_matrix(Model& model, int unit, const std::string& file, const char* what, int i_last,
                  int j_last, Value&& value) {
  static const recordio::Layout kMatrix("((8F10.3))");
  RecordPieces values(unit, kMatrix,
                      static_cast<std::size_t>(i_last) * static_cast<std::size_t>(j_last), 8);
  std::size_t n = 0;
  for (int J = 1; J <= j_last; ++J) {
    for (int I = 1; I <= i_last; ++I) {
      const double v = value(I, J);
      ++n;
      // The first value of the run that does not fit its field is reported, once.
      if (!model.records.field_overflow_warned && std::isfinite(v) && !fits_fixed(v, 10, 3)) {
        warn_field_overflow(model, file,
                            "value " + std::to_string(n) + " of the " + what + " matrix",
                            std::string("the ") + what, v, 10, 3);
      }
      values.add(v);
    }
  }
  values.finish();
}

void write_text_snapshot(Model& model, int unit, const std::string& file, double t_units) {
  static const recordio::Layout kSize(recordio::output_layouts::matrix_header);
  static const recordio::Layout kTime("(1X, 'T=', I8)");
  static const recordio::Layout kULabel("(1X, 'U(I,J)')");
  static const recordio::Layout kVLabel("(1X, 'V(I,J)')");
  static const recordio::Layout kDLabel("(1X, 'D(I,J)')");
  static const recordio::Layout kDfLabel("(1X, 'DF(I,J)')");
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  // A fractional snapshot time shows in the integer field as its truncation.
  const int whole_units = static_cast<int>(t_units);

  recordio::write(unit, kSize, rc.ncols, rc.nrows, rc.cell_dx, rc.cell_dy);
  recordio::write(unit, kTime, whole_units);
  recordio::write(unit, kULabel);
  write_matrix(model, unit, file, "U(I,J)", 2 * rc.ncols + 1, 2 * rc.nrows + 1,
               [&](int I, int J) { return a.U.at_lattice(I, J); });
  recordio::write(unit, kVLabel);
  write_matrix(model, unit, file, "V(I,J)", 2 * rc.ncols + 1, 2 * rc.nrows + 1,
               [&](int I, int J) { return a.V.at_lattice(I, J); });
  recordio::write(unit, kDLabel);
  write_matrix(model, unit, file, "D(I,J)", rc.ncols, rc.nrows,
               [&](int I, int J) { return a.D(I, J) - h_min; });
  recordio::write(unit, kDfLabel);
  write_matrix(model, unit, file, "DF(I,J)", rc.ncols, rc.nrows,
               [&](int I, int J) { return a.D(I, J) + a.Z(I, J) - h_min; });
}

// Cell-centre velocities: the mean of the two faces of the cell.
double centre_u(const ModelArrays& a, int I, int J) {
  return (a.U(2 * I - 1, 2 * J) + a.U(2 * I + 1, 2 * J)) / 2.0;
}
double centre_v(const ModelArrays& a, int I, int J) {
  return (a.V(2 * I, 2 * J - 1) + a.V(2 * I, 2 * J + 1)) / 2.0;
}

// The "uva" file: one record of x, y, speed and direction per cell whose elevation is not
// exactly 0; the speed is also left in raster_buffer.
void write_velocity_records(Model& model, int unit) {
  static const recordio::Layout kVelocity("(4F16.4)");
  ModelArrays& a = model.a;
  for (int J = 1; J <= model.rc.nrows; ++J) {
    for (int I = 1; I <= model.rc.ncols; ++I) {
      if (a.Z(I, J) == 0.0) continue;
      const double u = centre_u(a, I, J);
      const double v = centre_v(a, I, J);
      const double speed = std::sqrt(u * u + v * v);
      const double direction = flow_direction(u, v);
      a.raster_buffer(I, J) = speed;
      recordio::write(unit, kVelocity, a.x(I, J), a.y(I, J), speed, direction);
    }
  }
}

// The value of cell (I, J) in raster file `file` (the "uva" file has no raster).
double raster_value(const ModelArrays& a, RasterFile file, int I, int J, double h_min) {
  switch (file) {
    case kDf0:
      return a.D(I, J) - h_min;
    case kDfz:
      return a.D(I, J) + a.Z(I, J) - h_min;
    case kUu0:
      return centre_u(a, I, J);
    case kVv0:
      return centre_v(a, I, J);
    case kRai:
      return a.rain_total(I, J);
    case kDur:
      return a.flood_duration(I, J);
    case kMax:
      return a.peak_depth(I, J) - h_min;
    case kU00:
      return a.U(2 * I + 1, 2 * J);
    case kV00:
      return a.V(2 * I, 2 * J + 1);
    case kUva:
      break;
  }
  return 0.0;
}

void fill_raster_buffer(Model& model, RasterFile file) {
  ModelArrays& a = model.a;
  const double h_min = model.rc.minimum_depth;
  for (int J = 1; J <= model.rc.nrows; ++J) {
    for (int I = 1; I <= model.rc.ncols; ++I)
      a.raster_buffer(I, J) = raster_value(a, file, I, J, h_min);
  }
}

// What each raster file holds, for the warning when a value does not fit its field; null for
// the files of other quantities.
constexpr const char* kRasterQuantity[kRasterFileCount] = {
    "the depth",      "the water level",   "the velocity u", "the velocity v", nullptr,
    nullptr,          nullptr,             "the peak depth", "the face velocity U",
    "the face velocity V"};

void write_raster_snapshot(Model& model, const int (&units)[kRasterFileCount],
                           const std::string& name) {
  const RunControl& rc = model.rc;
  const recordio::RasterHeader header{rc.ncols,     rc.nrows,    rc.xllcorner,
                                      rc.yllcorner, rc.cellsize, rc.NODATA_value};
  for (int f = 0; f < kRasterFileCount; ++f) {
    const auto file = static_cast<RasterFile>(f);
    if (file == kUva) {
      write_velocity_records(model, units[f]);
      continue;
    }
    fill_raster_buffer(model, file);
    if (kRasterQuantity[f] != nullptr) {
      const std::string full = prefixed_name(name, kRasterPrefixes[f]);
      check_grid_fields(model, full.substr(0, full.find_last_not_of(' ') + 1),
                        kRasterQuantity[f], model.a.raster_buffer, 7, 2);
    }
    recordio::write_raster(units[f], header, model.a.raster_buffer);
  }
}

}  // namespace

std::string prefixed_name(const std::string& name, const char* prefix) {
  std::string result = name;
  if (result.size() < 3) result.resize(3, ' ');
  result.replace(0, 3, prefix);
  return result;
}

double flow_direction(double u, double v) {
  if (u == 0.0 && v == 0.0) return 0.0;
  if (u == 0.0) return v > 0.0 ? 90.0 : -90.0;
  if (v == 0.0) return u < 0.0 ? 180.0 : 0.0;
  return std::atan2(v, u) * 180.0 / 3.141592653589793;
}

void write_snapshot(Model& model, int k, int t_sec, double t_units) {
  const ModelArrays& a = model.a;
  const int base_unit = kSnapshotBase + k;
  const std::string& name = a.snapshot_name(k);

  if (model.rc.output_mode == 0) {
    const int unit = open_snapshot_file(base_unit, name);
    update_flood_statistics(model, t_sec, t_units);
    write_text_snapshot(model, unit, name.substr(0, name.find_last_not_of(' ') + 1), t_units);
    recordio::close(unit);
    return;
  }

  int units[kRasterFileCount];
  for (int f = 0; f < kRasterFileCount; ++f) {
    units[f] = open_snapshot_file(base_unit + 100 * f, prefixed_name(name, kRasterPrefixes[f]));
  }
  update_flood_statistics(model, t_sec, t_units);
  write_raster_snapshot(model, units, name);
  for (const int unit : units) recordio::close(unit);
}

}  // namespace sheetflow
