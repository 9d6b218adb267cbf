#include "sheetflow/run/storage_plan.h"

#include <algorithm>
#include <climits>
#include <string>

#include "recordio/free_form.h"
#include "recordio/memory.h"
#include "recordio/recordio.h"
#include "sheetflow/solver/sweeps.h"

namespace sheetflow {

namespace {

// The console field is a 32-bit integer; a plan that large is refused anyway.
int printable(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

StoragePlan plan_storage(const RunControl& rc) {
  using I64 = std::int64_t;
  const I64 ncols = rc.ncols;
  const I64 nrows = rc.nrows;
  const I64 M = (ncols + 3) * (nrows + 3);
  const I64 M2 = (2 * ncols + 3) * (2 * nrows + 3);
  const I64 NT = rc.series_intervals;
  const I64 ND = rc.dike_count;
  const I64 NS = rc.station_count;
  const I64 NQ = rc.pump_count;
  const I64 N2 = rc.snapshot_count;
  const I64 N3 = rc.station_output_count;
  const I64 NDX1 = rc.NDX1, NDY1 = rc.NDY1, NV = rc.NV, NU = rc.NU;

  // Real blocks 0 .. 53 in pool order.
  const I64 real_lengths[] = {
      M, M, M, M,                  // 0-3   Z, x, y, depth_after_sweep
      M2, M2,                      // 4-5   U, V
      M,                           // 6     peak_depth
      (NT + 1) * ND, (NT + 1) * ND,  // 7-8 dike series values and times
      M, M,                        // 9-10  D, lateral_inflow
      (NT + 1) * NS,               // 11    station_series
      M, M,                        // 12-13 front_time, raster_buffer
      NS, NS,                      // 14-15 station_x, station_y
      (NT + 1) * M,                // 16    rain_grid
      M,                           // 17    xman
      (NS + 1) * M,                // 18    alaba
      NS,                          // 19    station_total
      M,                           // 20    cover
      NT + 1,                      // 21    fp
      NQ,                          // 22    pump_discharge
      M2, M2, M2, M2, M2, M2, M2, M2, M2,  // 23-31 face coefficient, widths, levels
      ncols + nrows, ncols + nrows,  // 32-33 set-up work arrays
      ND,                          // 34    dike_width
      M, M, M, M,                  // 35-38 rain_total, depth_at_entry, flood statistics
      (NS + 1) * (NS + 1), NS + 1,  // 39-40 estimation matrix and vector
      NQ, NQ, NQ, NQ, NQ,          // 41-45 pump state, stages and times
      N2,                          // 46    snapshot_time
      ND, ND,                      // 47-48 dike_value_x, dike_value_y
      M,                           // 49    TMAXI
      NS * (NS - 1) / 2, NS * (NS - 1) / 2,  // 50-51 station-pair arrays
      NS + 1,                      // 52    estimation vector
      NS,                          // 53    station_value
  };
  // Integer blocks 0 .. 20 in pool order.
  const I64 integer_lengths[] = {
      2 * NS, 2 * ND, 2 * NDX1, 2 * NDY1, 2 * NV, 2 * NU,  // 0-5  ireg .. NUYY
      NDX1, NDY1, 7 * ND, NV, NU,                          // 6-10 NDX .. NUY
      M, NS, M2, M, 2 * NQ,                                // 11-15 cell_station .. npum
      N2, N3, N3, N3, ND,                                  // 16-20 units, IA, IB, series lengths
  };

  StoragePlan plan;
  plan.N55 = 1;
  for (I64 length : real_lengths) plan.N55 += length;
  plan.NM22 = 1;
  for (I64 length : integer_lengths) plan.NM22 += length;
  plan.Nc4 = N2 + N3 + ND + 1;
  return plan;
}

void check_storage_plan(const StoragePlan& plan, bool large) {
  static const recordio::Layout kPlanLine(
      "(1X, 'N55= ', I10, '  NM22 = ', I6, '  Nc4 = ', I6)");
  const int N55 = printable(plan.N55);
  const int NM22 = printable(plan.NM22);
  const int Nc4 = printable(plan.Nc4);
  recordio::write(recordio::kConsole, kPlanLine, N55, NM22, Nc4);
  if (large || plan.fits()) return;
  recordio::write_free(recordio::kConsole,
                       "PLEASE check the dynamic storage adress,            it must exceed "
                       "6230000 adresses !");
  throw recordio::FatalError(
      "storage plan does not fit: N55 = " + std::to_string(plan.N55) + " (limit " +
      std::to_string(kRealPoolCapacity) + "), NM22 = " + std::to_string(plan.NM22) + " (limit " +
      std::to_string(kIntegerPoolCapacity) + "), Nc4 = " + std::to_string(plan.Nc4) + " (limit " +
      std::to_string(kNamePoolCapacity) +
      "); --large (or SHEETFLOW_LARGE=1) sizes the pools from the counts instead");
}

void check_model_memory(const RunControl& rc) {
  recordio::require_memory(model_memory_bytes(rc) + sweep_tables_bytes(rc),
                           "the model of " + std::to_string(rc.ncols) + " x " +
                               std::to_string(rc.nrows) + " cells with " +
                               std::to_string(rc.series_intervals + 1) + " series values");
}

}  // namespace sheetflow
