#include "sheetflow/run/maxima.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recordio/raster.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/units.h"

namespace sheetflow {
namespace {

using recordio::Grid2;

// The maxima files go out on units of their own, above every unit the run otherwise uses.
constexpr int kMaximaUnit = 90000;

// Writes `grid` over the domain cells, the no-data code elsewhere and where `filled` is false.
template <class Filled>
void write_grid(const Model& model, int unit, const std::string& name, const Grid2<double>& grid,
                const char* field, Filled filled) {
  const RunControl& rc = model.rc;
  Grid2<double> values(1, rc.ncols, 1, rc.nrows, static_cast<double>(rc.NODATA_value));
  for_each_domain_cell(model, [&](int I, int J) {
    if (I < 1 || I > rc.ncols || J < 1 || J > rc.nrows) return;
    if (filled(I, J)) values(I, J) = grid(I, J);
  });
  const recordio::RasterHeader header{rc.ncols,     rc.nrows,    rc.xllcorner,
                                      rc.yllcorner, rc.cellsize, rc.NODATA_value};
  recordio::open(unit, name, recordio::Status::kUnknown);
  recordio::write_raster_header(unit, header);
  const recordio::Layout row = recordio::row_layout(field, rc.ncols);
  for (int J = rc.nrows; J >= 1; --J) recordio::write(unit, row, values.row(J, 1, rc.ncols));
  recordio::close(unit);
}

}  // namespace

const std::vector<std::string>& maxima_file_names() {
  static const std::vector<std::string> names = {"max_depth.asc", "max_speed.asc",
                                                  "max_hazard.asc", "time_of_max_depth.asc"};
  return names;
}

void start_maxima(Model& model) {
  CellMaxima& m = model.records.maxima;
  m.enabled = model.options.maxima;
  if (!m.enabled) return;
  const Grid2<double>& shape = model.a.depth_after_sweep;
  for (Grid2<double>* g : {&m.depth, &m.speed, &m.hazard, &m.time_of_depth}) {
    g->resize(shape.lo1(), shape.hi1(), shape.lo2(), shape.hi2(), 0.0);
  }
}

void update_maxima(Model& model, double time_s) {
  CellMaxima& m = model.records.maxima;
  if (!m.enabled) return;
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  const Grid2<double>& U = a.U.slots();
  const Grid2<double>& V = a.V.slots();
  const auto take = [&](int I, int J) {
    const double depth = a.depth_after_sweep(I, J) - h_min;
    if (!(depth > 0.0)) return;
    // The cell-centre velocity is the mean of the cell's two faces in each direction, as in
    // the snapshots' velocity files.
    const double u = (U(I - 1, J) + U(I, J)) / 2.0;
    const double v = (V(I, J - 1) + V(I, J)) / 2.0;
    const double speed = std::sqrt(u * u + v * v);
    const double hazard = depth * (speed + 0.5);
    if (depth > m.depth(I, J)) {
      m.depth(I, J) = depth;
      m.time_of_depth(I, J) = time_s;
    }
    if (speed > m.speed(I, J)) m.speed(I, J) = speed;
    if (hazard > m.hazard(I, J)) m.hazard(I, J) = hazard;
  };
  // Each cell's maxima depend on that cell alone, so the domain cells are taken row by row, as
  // the grids lie in memory (a column run strides across the rows, a cache miss a cell), and
  // the rows are shared among the run's threads. A cell listed twice is taken twice in a row,
  // which changes nothing the second time.
  int first_row = std::numeric_limits<int>::max(), last_row = std::numeric_limits<int>::min();
  for (int k = 1; k <= rc.NDY1; ++k) {
    if (a.NDYY(k, 1) > a.NDYY(k, 2)) continue;
    first_row = std::min(first_row, a.NDYY(k, 1));
    last_row = std::max(last_row, a.NDYY(k, 2));
  }
  if (first_row > last_row) return;
  const int threads = std::max(model.options.threads, 1);
#pragma omp parallel for num_threads(threads) schedule(static) if (threads > 1)
  for (int J = first_row; J <= last_row; ++J) {
    for (int k = 1; k <= rc.NDY1; ++k) {
      if (a.NDYY(k, 1) <= J && J <= a.NDYY(k, 2)) take(a.NDY(k), J);
    }
  }
}

void write_maxima(Model& model) {
  const CellMaxima& m = model.records.maxima;
  if (!m.enabled) return;
  const auto names = maxima_file_names();
  const auto all = [](int, int) { return true; };
  // A cell that never held water has no time of peak depth.
  const auto wetted = [&](int I, int J) { return m.depth(I, J) > 0.0; };
  write_grid(model, kMaximaUnit, names[0], m.depth, "({}F10.3)", all);
  write_grid(model, kMaximaUnit + 1, names[1], m.speed, "({}F10.3)", all);
  write_grid(model, kMaximaUnit + 2, names[2], m.hazard, "({}F10.3)", all);
  write_grid(model, kMaximaUnit + 3, names[3], m.time_of_depth, "({}F12.1)", wetted);
}

}  // namespace sheetflow
