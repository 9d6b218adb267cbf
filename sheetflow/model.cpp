/*
 * Sizes the simulator's arrays from the run-control counts, predicts their memory cost, and can
 * give one scratch array back. The two keeps_ predicates decide which optional storage a run has.
 * Allocation and the byte estimate both ask keeps_flood_statistics and repeat the same test of
 * rain_mode, so they agree only while those conditions match. The release of the raster buffer
 * relies on cell_station being filled, because it compares the two cell by cell.
 */
#include "sheetflow/model.h"

#include <algorithm>
#include <bit>

namespace sheetflow {

bool keeps_flood_statistics(const RunControl& rc) { return rc.snapshot_count > 0; }

bool keeps_raster_buffer(const RunControl& rc) {
  // Snapshots are text in output_mode 0 and rasters in every other mode.
  return rc.output_mode != 0 && rc.snapshot_count > 0;
}

// The range test keeps the margin at 0.0 whatever cell_station holds there, and it also makes
// indices outside the array harmless.
double station_map_value(const ModelArrays& a, const RunControl& rc, int I, int J) {
  if (I < 1 || I > rc.ncols || J < 1 || J > rc.nrows) return 0.0;
  return a.cell_station(I, J);
}

// The checks run from cheap to costly, and a failed one leaves the buffer untouched. A second call
// after a release returns false, because the size is then 0.
bool release_idle_raster_buffer(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  Grid2<double>& buffer = a.raster_buffer;
  if (keeps_raster_buffer(rc) || buffer.size() == 0) return false;
  // The loops below index the buffer up to ncols + 2 and nrows + 2, so its bounds must match
  // exactly before any cell is read.
  if (buffer.lo1() != 0 || buffer.hi1() != rc.ncols + 2 || buffer.lo2() != 0 ||
      buffer.hi2() != rc.nrows + 2) {
    return false;
  }
  for (int J = 0; J <= rc.nrows + 2; ++J) {
    for (int I = 0; I <= rc.ncols + 2; ++I) {
      const double map = station_map_value(a, rc, I, J);
      // Comparing bits is stricter than ==: -0.0 equals 0.0 as a number but has another bit
      // pattern, so it keeps the buffer. After a release, station_map_value therefore reproduces
      // the lost contents byte for byte.
      if (std::bit_cast<std::uint64_t>(buffer(I, J)) != std::bit_cast<std::uint64_t>(map)) {
        return false;
      }
    }
  }
  buffer = Grid2<double>();
  return true;
}

void allocate_model_arrays(Model& model) {
  const RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  const int nc = rc.ncols;
  const int nr = rc.nrows;
  const int NT = rc.series_intervals;
  // Dike, station and pump lists keep at least one element, so index 1 exists even at a count of
  // 0. Snapshot and output-station counts get no such floor: with N2 = 0 the range 1..0 is empty.
  const int ND = std::max(rc.dike_count, 1);
  const int NS = std::max(rc.station_count, 1);
  const int NQ = std::max(rc.pump_count, 1);
  const int N2 = rc.snapshot_count;
  const int N3 = rc.station_output_count;

  // Bounds are inclusive, giving ncols + 3 by nrows + 3 slots: 100 by 50 cells take 103 * 53 =
  // 5459.
  auto cell = [&](Grid2<double>& g) { g.resize(0, nc + 2, 0, nr + 2, 0.0); };

  for (Grid2<double>* g : {&a.Z, &a.x, &a.y, &a.depth_after_sweep, &a.D, &a.lateral_inflow,
                           &a.raster_buffer, &a.xman, &a.cover, &a.rain_total,
                           &a.depth_at_entry}) {
    cell(*g);
  }
  const bool statistics = keeps_flood_statistics(rc);
  for (Grid2<double>* g : {&a.peak_depth, &a.front_time, &a.flood_duration, &a.wet_start_time}) {
    if (statistics) cell(*g);
  }
  a.U.resize(FaceKind::x, nc, nr, 0.0);
  a.V.resize(FaceKind::y, nc, nr, 0.0);
  // The upper bound 2 * nc + 3 is the doubled index of the east face of column nc + 1, since 2 *
  // (nc + 1) + 1 = 2 * nc + 3.
  a.face_coefficient.resize(1, 2 * nc + 3, 1, 2 * nr + 3);
  for (int k = 0; k < 4; ++k) {
    a.face_width[k].resize(1, 2 * nc + 3, 1, 2 * nr + 3);
    a.face_level[k].resize(1, 2 * nc + 3, 1, 2 * nr + 3);
  }
  a.dike_series_value.resize(0, NT, 1, ND, 0.0);
  a.dike_series_time.resize(0, NT, 1, ND, 0.0);
  a.station_series.resize(0, NT, 1, NS, 0.0);
  a.station_x.resize(1, NS, 0.0);
  a.station_y.resize(1, NS, 0.0);
  if (rc.rain_mode == 2 || rc.rain_mode == 4) allocate_rain_field(model);
  a.station_total.resize(1, NS, 0.0);
  a.fp.resize(0, NT, 0.0);
  a.pump_discharge.resize(1, NQ, 0.0);
  a.dike_width.resize(1, ND, 0.0);
  for (Array1<double>* v : {&a.pump_state, &a.pump_start_stage, &a.pump_failure_stage,
                            &a.pump_start_time, &a.pump_failure_time}) {
    v->resize(1, NQ, 0.0);
  }
  a.snapshot_time.resize(1, N2, 0.0);
  a.dike_value_x.resize(1, ND, 0.0);
  a.dike_value_y.resize(1, ND, 0.0);
  a.station_value.resize(1, NS, 0.0);
  a.station_x_out.resize(1, N3, 0.0);
  a.station_y_out.resize(1, N3, 0.0);
  a.station_extra.resize(1, N3, 0.0);

  a.ireg.resize(1, 2, 1, NS, 0);
  a.dike_cells.resize(1, 2, 1, ND, 0);
  a.NDXX.resize(1, rc.NDX1, 1, 2, 0);
  a.NDYY.resize(1, rc.NDY1, 1, 2, 0);
  a.NVXX.resize(1, rc.NV, 1, 2, 0);
  a.NUYY.resize(1, rc.NU, 1, 2, 0);
  a.NDX.resize(1, rc.NDX1, 0);
  a.NDY.resize(1, rc.NDY1, 0);
  a.dike_table.resize(1, ND, 1, 7, 0);
  a.NVX.resize(1, rc.NV, 0);
  a.NUY.resize(1, rc.NU, 0);
  a.cell_station.resize(0, nc + 2, 0, nr + 2, 0);
  a.station_number.resize(1, NS, 0);
  a.face_code.resize(nc, nr);
  if (statistics) a.wet_state.resize(0, nc + 2, 0, nr + 2, 0);
  a.npum.resize(1, NQ, 1, 2, 0);
  a.snapshot_unit.resize(1, N2, 0);
  a.station_unit.resize(1, N3, 0);
  a.IA.resize(1, N3, 0);
  a.IB.resize(1, N3, 0);
  a.dike_series_length.resize(1, ND, 0);

  const std::string blank(20, ' ');
  a.snapshot_name.resize(1, N2, blank);
  a.station_name.resize(1, N3, blank);
  a.dike_name.resize(1, ND, blank);
}

std::int64_t model_memory_bytes(const RunControl& rc) {
  using I64 = std::int64_t;
  // The counts are widened before they are multiplied: 50000 by 50000 cells exceed the range of a
  // 32-bit int.
  const I64 nc = rc.ncols;
  const I64 nr = rc.nrows;
  // Cell arrays, and the face arrays of a kind, which hold one slot per cell (face_grid.h).
  const I64 M = (nc + 3) * (nr + 3);
  const I64 NT1 = rc.series_intervals + 1;
  const I64 ND = std::max(rc.dike_count, 1);
  const I64 NS = std::max(rc.station_count, 1);
  const I64 NQ = std::max(rc.pump_count, 1);
  const I64 N2 = std::max(rc.snapshot_count, 0);
  const I64 N3 = std::max(rc.station_output_count, 0);
  // Each run costs three integers, its first and last index and its row or column, hence the
  // factor 3 below.
  const I64 runs =
      std::max(rc.NDX1, 0) + std::max(rc.NDY1, 0) + std::max(rc.NV, 0) + std::max(rc.NU, 0);

  // The kriged rain field and its weights exist only for the gridded rain modes.
  const bool rain_field = rc.rain_mode == 2 || rc.rain_mode == 4;
  // 11 cell arrays and the 4 real flood statistics, the x-face and y-face velocities, the rain
  // field.
  const bool statistics = keeps_flood_statistics(rc);
  // With 5459 slots, 24 intervals and 3 stations, the rain field adds 25 * 5459 values and its
  // weights 4 * 5459, about 1.27 MB together. A new array in allocate_model_arrays must raise the
  // matching factor here.
  const I64 reals = (11 + (statistics ? 4 : 0)) * M + 2 * M +
                    (rain_field ? NT1 * M + (NS + 1) * M : 0) +
                    // series, station, pump, dike, snapshot and output-station lists
                    2 * NT1 * ND + NT1 * NS + NT1 + 4 * NS + 6 * NQ + 3 * ND + N2 + 3 * N3;
  // cell_station, wet_state (a flood statistic), face codes, run lists and the small integer
  // lists.
  const I64 integers = (statistics ? 2 : 1) * M + 2 * M + 3 * runs + 3 * NS + 10 * ND + 2 * NQ + N2 + 3 * N3;
  // Names of 20 characters live outside the string object.
  const I64 names = (N2 + N3 + ND) * static_cast<I64>(sizeof(std::string) + 32);
  // Structure widths, levels and coefficients are kept only for the faces that carry them,
  // a few values per structure face, and are left out.
  return reals * static_cast<I64>(sizeof(double)) + integers * static_cast<I64>(sizeof(int)) +
         names;
}

// The rain mode is not tested here; the caller decides. The last index of alaba is NS + 1, one
// more than the stations, and NS has the same floor of 1 as in the other two functions.
void allocate_rain_field(Model& model) {
  const RunControl& rc = model.rc;
  const int NS = std::max(rc.station_count, 1);
  model.a.rain_grid.resize(0, rc.ncols + 2, 0, rc.nrows + 2, 0, rc.series_intervals, 0.0);
  model.a.alaba.resize(0, rc.ncols + 2, 0, rc.nrows + 2, 1, NS + 1, 0.0);
}

}  // namespace sheetflow
