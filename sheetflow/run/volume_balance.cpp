/*
 * Compares the driver's accumulated inflow with the water now on the grid, found by one pass over
 * the domain cells, and writes one record to two units.
 */
#include "sheetflow/run/volume_balance.h"

#include "recordio/recordio.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/units.h"

namespace sheetflow {

double stored_volume(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const double h_min = rc.minimum_depth;
  int n = 0;
  double S = 0.0;
  double C = 0.0;
  for_each_domain_cell(model, [&](int I, int J) {
    const double h = a.depth_after_sweep(I, J);
    if (h <= h_min) return;
    n += 1;
    S += h - h_min;
    C += a.cover(I, J);
  });
  // With no wet cell the mean cover is not formed.
  if (n == 0) return S * rc.cell_dx * rc.cell_dy;
  // Excess depths 0.2 and 0.4 with covers 0 and 0.5 on a cell area of 100 give 0.6 * 100 * 0.75 =
  // 45.
  return S * rc.cell_dx * rc.cell_dy * (1.0 - C / n);
}

void write_volume_balance(Model& model, double t_units) {
  static const recordio::Layout kBalance("(F8.3, 4F15.2)");
  const DriverState& driver = model.driver;
  const double stored = stored_volume(model);
  // Pumped volume is reported separately, not taken off here.
  const double difference = driver.inflow_volume - stored;
  for (const int unit : {kVolumeUnit, recordio::kConsole}) {
    recordio::write(unit, kBalance, t_units, driver.inflow_volume, stored, difference,
                    driver.pumped_volume);
  }
}

}  // namespace sheetflow
