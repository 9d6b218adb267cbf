// The simulator's shared state: the run-control values (read once by the entry, constant
// afterwards except time_step, which the driver halves once), the model arrays cut from the
// storage plan, and the driver's running values.
//
// Index conventions (the formulas use the same ones):
//   cell arrays      (I, J), I = 0 .. ncols+2, J = 0 .. nrows+2, real cells 1 .. ncols x 1 .. nrows
//   half-cell arrays (doubled index) 1 .. 2*ncols+3 x 1 .. 2*nrows+3: centre of cell (I, J) at
//                    (2I, 2J), its east x face at (2I+1, 2J), its north y face at (2I, 2J+1)
//   series           t = 0 .. NT (series_intervals), one column per dike or station
//   lists            1 .. count (a count of 0 read from a header still gives length 1)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recordio/grid.h"
#include "sheetflow/face_grid.h"
#include "sheetflow/face_values.h"
#include "sheetflow/run_options.h"
#include "sheetflow/run_records.h"

namespace sheetflow {

using recordio::Array1;
using recordio::Grid2;
using recordio::Grid3;

// Values of the run-control file, the input-file headers and the constants set at start.
struct RunControl {
  // R1
  int interpolation_order = 0;
  int snapshot_count = 0;
  int station_output_count = 0;
  // R2
  double time_step = 0.0;
  double theta = 0.0;
  double report_interval = 0.0;
  double minimum_depth = 0.0;
  double structure_weight = 0.0;
  double flow_limit = 0.0;
  // R3
  int cover_fraction_switch = 0;
  int time_unit_code = 0;
  int control_grid_switch = 0;
  int boundary_code = 0;
  // R4
  double rain_factor = 0.0;
  double dike_coefficient = 0.0;
  double variogram_parameter = 0.0;
  double loss_option = 0.0;
  double wet_threshold = 0.0;
  // R5
  int grid_variant = 0;
  int rain_mode = 0;
  int output_mode = 0;
  int roughness_switch = 0;
  int kriging_switch = 0;
  int station_index_flag = 0;
  int coordinate_switch = 0;
  int source_switch = 0;
  // R6
  double default_xman = 0.0;
  int series_intervals = 0;  // NT
  double start_time = 0.0;
  double end_time = 0.0;
  double slope_limit = 0.0;
  double ground_level_limit = 0.0;
  // R7
  int station_record_variant = 0;
  int river_grid_switch = 0;
  int inner_boundary_switch = 0;
  // R8
  int pump_start_step = 0;
  int pump_count = 0;  // array length: 0 read becomes 1
  int solver_index_limit = 0;
  double pump_discharge_factor = 0.0;
  // R9
  double infiltration_final_rate = 0.0;
  double infiltration_initial_rate = 0.0;
  double infiltration_decay = 0.0;
  double infiltration_time_scale = 0.0;
  double infiltration_factor = 0.0;

  // Derived by the entry.
  double seconds_per_time_unit = 0.0;
  int pump_flag = 0;     // pump_count as read: the loop count
  int dike_count = 0;    // array length (0 read becomes 1)
  int dike_flag = 0;     // dike_count as read: the loop count
  int station_count = 0; // array length (0 read becomes 1)
  int station_flag = 0;  // station_count as read: the loop count
  int inner_boundary_count = 0;

  // Grid file header (records 5-11, 13) and raster headers that replace the corner values.
  int ncols = 0;
  int nrows = 0;
  double cellsize = 0.0;
  int NODATA_value = 0;
  double cell_dx = 0.0;
  double cell_dy = 0.0;
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  int NV = 0, NU = 0, NV1 = 0, NV2 = 0, NU1 = 0, NU2 = 0;
  int NDX1 = 0, NDY1 = 0;

  // Constants set by the entry.
  double series_time_divisor = 1.0;
  int series_index_scale = 1;
  double level_threshold = 4500.0;
  double sign_factor = -1.0;

  // Shared values set by the set-up and the driver.
  int first_step = 0;
  int last_step = 0;
  double dike_window_start = 0.0;  // seconds from the set-up, time units after the driver
  double dike_window_end = 0.0;
  double halving_time = 0.0;
};

// Rain of one step from one station: what the rain total and the lateral inflow of each of its
// cells gain.
struct StationRainStep {
  double total = 0.0;   // mm
  double inflow = 0.0;  // m/s
};

// The driver's running values, passed to forcing and outputs.
struct DriverState {
  int step = 0;
  double initial_time_step = 0.0;
  double inflow_rate_total = 0.0;  // m3/s, rewritten by the forcing every step
  double inflow_volume = 0.0;      // m3, accumulated by the forcing
  double pumped_volume = 0.0;      // m3, accumulated by the forcing
  double DIISUM = 0.0;             // m3, lateral-flow volume report
  // Kept for the run summary: steps completed and wall seconds spent in the step loop.
  long steps_taken = 0;
  double step_loop_seconds = 0.0;
  // The forcing's rain per station, kept to be refilled every step without allocating.
  std::vector<StationRainStep> station_rain;
};

// The model arrays, one member per block of the storage plan.
struct ModelArrays {
  // Real blocks.
  Grid2<double> Z, x, y;                  // cell: elevation, centre coordinates
  Grid2<double> depth_after_sweep;        // cell
  FacePlane<double> U, V;                 // x-face and y-face velocities
  Grid2<double> peak_depth;               // cell, flood statistic
  Grid2<double> dike_series_value;        // (t = 0..NT, d = 1..ND)
  Grid2<double> dike_series_time;         // (t = 0..NT, d = 1..ND), seconds
  Grid2<double> D;                        // cell: water depth incl. minimum_depth
  Grid2<double> lateral_inflow;           // cell: m/s of the current step
  Grid2<double> station_series;           // (t = 0..NT, s = 1..NS)
  Grid2<double> front_time;               // cell, flood statistic
  Grid2<double> raster_buffer;            // cell, scratch of the rasters (release_idle_raster_buffer)
  Array1<double> station_x, station_y;    // 1..NS
  Grid3<double> rain_grid;                // (I, J, t = 0..NT)
  Grid2<double> xman;                     // cell
  Grid3<double> alaba;                    // (I, J, s = 1..NS+1) kriging weights
  Array1<double> station_total;           // 1..NS
  Grid2<double> cover;                    // cell
  Array1<double> fp;                      // 0..NT infiltration rate
  Array1<double> pump_discharge;          // 1..NQ
  // Structure data: half-cell positions, stored only where written.
  SparseFaceArray face_coefficient;
  std::array<SparseFaceArray, 4> face_width;  // kinds 1..4 at [0..3]
  std::array<SparseFaceArray, 4> face_level;  // kinds 1..4 at [0..3]
  Array1<double> dike_width;              // 1..ND
  Grid2<double> rain_total;               // cell, mm
  Grid2<double> depth_at_entry;           // cell
  Grid2<double> flood_duration;           // cell, days, flood statistic
  Grid2<double> wet_start_time;           // cell, seconds, flood statistic
  Array1<double> pump_state;              // 1..NQ
  Array1<double> pump_start_stage, pump_failure_stage;  // 1..NQ
  Array1<double> pump_start_time, pump_failure_time;    // 1..NQ
  Array1<double> snapshot_time;           // 1..N2
  Array1<double> dike_value_x, dike_value_y;  // 1..ND
  Grid2<double> TMAXI;                    // cell, never allocated by the run (zero)
  Array1<double> station_value;           // 1..NS
  Array1<double> station_x_out, station_y_out, station_extra;  // 1..N3

  // Integer blocks.
  Grid2<int> ireg;                 // (1..2, s = 1..NS): column, row
  Grid2<int> dike_cells;           // (1..2, d = 1..ND): never written or read
  Grid2<int> NDXX, NDYY;           // (k = 1..NDX1 | NDY1, 1..2)
  Grid2<int> NVXX, NUYY;           // (k = 1..NV | NU, 1..2)
  Array1<int> NDX, NDY;            // 1..NDX1, 1..NDY1
  Grid2<int> dike_table;           // (d = 1..ND, 1..7)
  Array1<int> NVX, NUY;            // 1..NV, 1..NU
  Grid2<int> cell_station;         // cell
  Array1<int> station_number;      // 1..NS
  FaceCodes face_code;             // x and y faces: structure kinds 0..15
  Grid2<int> wet_state;            // cell, flood statistic
  Grid2<int> npum;                 // (p = 1..NQ, 1..2): column, row
  Array1<int> snapshot_unit;       // 1..N2
  Array1<int> station_unit;        // 1..N3
  Array1<int> IA, IB;              // 1..N3
  Array1<int> dike_series_length;  // 1..ND

  // Name blocks (20 characters each).
  Array1<std::string> snapshot_name;  // 1..N2
  Array1<std::string> station_name;   // 1..N3
  Array1<std::string> dike_name;      // 1..ND
};

// Everything a routine of the simulator may read or change.
struct Model {
  RunOptions options;
  RunControl rc;
  ModelArrays a;
  DriverState driver;
  RunRecords records;
};

// The flood statistics (peak_depth, front_time, flood_duration, wet_start_time, wet_state)
// change only when a snapshot is taken, so a run without snapshots would only carry zeros in
// them: it leaves them unallocated. TMAXI is written by no step at all and is never allocated.
// An unallocated cell array reads as zero at every cell (cell_or_zero); the checkpoint writes
// it as the zeros it stands for.
bool keeps_flood_statistics(const RunControl& rc);

// Cell (I, J) of a cell array that may be unallocated, which stands for all zeros.
template <class T>
T cell_or_zero(const Grid2<T>& grid, int I, int J) {
  return grid.size() == 0 ? T() : grid(I, J);
}

// The raster buffer is the scratch array every raster passes through: the control grids and
// the station map at set-up, the raster snapshots, the end-of-run rasters. Between them it
// holds the last raster written, which is the station map (the cells' station numbers as
// reals, zero in the margin) from the end of the set-up until the first raster snapshot. A
// run that takes no raster snapshots therefore needs it only during the set-up and after its
// last step.
bool keeps_raster_buffer(const RunControl& rc);

// What the raster buffer holds at cell (I, J) after the set-up: the station map.
double station_map_value(const ModelArrays& a, const RunControl& rc, int I, int J);

// Frees the raster buffer when the run has no use for it until its last step and it holds
// exactly the station map, which the checkpoint then writes in its place. Returns whether it
// did.
bool release_idle_raster_buffer(Model& model);

// Sizes every array of `model.a` from the counts in `model.rc` (all zero-filled, names
// blank), as the storage plan cuts them, except the arrays that stay zero throughout (see
// keeps_flood_statistics). The kriged rain field and its weights, which only the gridded rain
// modes (rain_mode 2 and 4) use, get their storage only in those modes.
void allocate_model_arrays(Model& model);

// Bytes that allocate_model_arrays takes for the counts of `rc`,
// known before anything is allocated. Kept beside allocate_model_arrays: a change of one is
// a change of the other.
std::int64_t model_memory_bytes(const RunControl& rc);

// Sizes the kriged rain field rain_grid and its weights alaba (zero-filled).
void allocate_rain_field(Model& model);

}  // namespace sheetflow
