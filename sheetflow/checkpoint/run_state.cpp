// The one list of what a checkpoint holds. A member added to Model, RunControl, ModelArrays
// or DriverState changes the size of its struct and stops the build at the static_asserts
// below until it is listed here (or named as scratch) and the size is brought up to date;
// tests/sheetflow/checkpoint then restart a case at every report step and compare every
// output with the run that never stopped.
#include "sheetflow/checkpoint/run_state.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "sheetflow/checkpoint/state_items.h"

namespace sheetflow {
namespace {

using namespace checkpoint_items;

static_assert(std::is_trivially_copyable_v<RunControl>,
              "RunControl is saved as its bytes: it must hold plain values only");
static_assert(sizeof(RunControl) == 456,
              "RunControl changed: check that its new members are plain values and update "
              "the size here");
static_assert(sizeof(ModelArrays) == 3648,
              "ModelArrays changed: list the new member in transfer_model and update the size");
static_assert(sizeof(DriverState) == 88,
              "DriverState changed: list the new member in transfer_model and update the size");
// The options are the continued run's own; everything else in Model is state.
static_assert(std::is_trivially_copyable_v<BalanceEntry> && sizeof(BalanceEntry) == 11 * 8,
              "the balance entries are saved as their bytes: plain doubles, no padding");
static_assert(sizeof(TimeStepFigures) == 64,
              "TimeStepFigures changed: list the new member in transfer_model");
static_assert(sizeof(RunRecords) == 400,
              "RunRecords changed: list the new member in transfer_model and update the size");
static_assert(sizeof(Model) == sizeof(RunOptions) + sizeof(RunControl) + sizeof(ModelArrays) +
                                   sizeof(DriverState) + sizeof(RunRecords),
              "Model has a new member: list it in transfer_model and add it here");

struct Saving {
  StateWriter& w;
  template <class T>
  void operator()(const char* tag, const T& v) {
    w.tag(tag);
    save(w, v);
  }
  // A cell array that may be unallocated (model.h: cell_or_zero) goes in as the cell array
  // of zeros it stands for, so the stream does not depend on whether the run allocated it.
  template <class T>
  void cells_or_zero(const char* tag, const Grid2<T>& g, const RunControl& rc, bool) {
    w.tag(tag);
    if (g.size() != 0) {
      save(w, g);
      return;
    }
    for (const int bound : {0, rc.ncols + 2, 0, rc.nrows + 2}) w.value(bound);
    const std::vector<T> zero_row(static_cast<std::size_t>(rc.ncols) + 3, T());
    for (int J = 0; J <= rc.nrows + 2; ++J) w.bytes(zero_row.data(), sizeof(T) * zero_row.size());
  }
  void layers_from(const char* tag, const Grid3<double>& g, int first) {
    w.tag(tag);
    save_from_layer(w, g, first);
  }
  // The raster buffer, freed while the run has no use for it, goes in as the station map it
  // then holds (model.h: release_idle_raster_buffer).
  void raster_buffer(const char* tag, const Model& model) {
    const Grid2<double>& g = model.a.raster_buffer;
    if (g.size() != 0) {
      (*this)(tag, g);
      return;
    }
    const RunControl& rc = model.rc;
    w.tag(tag);
    for (const int bound : {0, rc.ncols + 2, 0, rc.nrows + 2}) w.value(bound);
    std::vector<double> row(static_cast<std::size_t>(rc.ncols) + 3);
    for (int J = 0; J <= rc.nrows + 2; ++J) {
      for (int I = 0; I <= rc.ncols + 2; ++I) {
        row[static_cast<std::size_t>(I)] = station_map_value(model.a, rc, I, J);
      }
      w.bytes(row.data(), sizeof(double) * row.size());
    }
  }
};

struct Loading {
  StateReader& r;
  template <class T>
  void operator()(const char* tag, T& v) {
    r.expect_tag(tag);
    load(r, v);
  }
  // Loads the array and, when the continued run does not keep it and it holds only zeros,
  // leaves it unallocated as a new run would.
  template <class T>
  void cells_or_zero(const char* tag, Grid2<T>& g, const RunControl&, bool kept) {
    r.expect_tag(tag);
    load(r, g);
    if (kept) return;
    const T* values = g.data();
    const auto plain_zero = [](T v) { return v == T() && !std::signbit(v); };
    if (std::all_of(values, values + g.size(), plain_zero)) g = Grid2<T>();
  }
  // Loaded as it was saved; the driver frees it again before the next step where it may.
  void raster_buffer(const char* tag, Model& model) { (*this)(tag, model.a.raster_buffer); }
  void layers_from(const char* tag, Grid3<double>& g, int) {
    r.expect_tag(tag);
    load_from_layer(r, g);
  }
};

// Every member of the model, in one list for saving and loading. `M` is Model when loading
// and const Model when saving.
template <class Io, class M>
void transfer_model(Io& io, M& model, int rain_first_layer) {
  io("rc", model.rc);

  auto& a = model.a;
  // Loading has just read rc: whether the run keeps the flood statistics follows from it.
  const bool statistics = keeps_flood_statistics(model.rc);
  io("Z", a.Z);
  io("x", a.x);
  io("y", a.y);
  io("depth_after_sweep", a.depth_after_sweep);
  io("U", a.U);
  io("V", a.V);
  io.cells_or_zero("peak_depth", a.peak_depth, model.rc, statistics);
  io("dike_series_value", a.dike_series_value);
  io("dike_series_time", a.dike_series_time);
  io("D", a.D);
  io("lateral_inflow", a.lateral_inflow);
  io("station_series", a.station_series);
  io.cells_or_zero("front_time", a.front_time, model.rc, statistics);
  io.raster_buffer("raster_buffer", model);
  io("station_x", a.station_x);
  io("station_y", a.station_y);
  // The kriged rain field from the first layer a later step reads.
  io.layers_from("rain_grid", a.rain_grid, rain_first_layer);
  io("xman", a.xman);
  // alaba, the kriging weights, is read only by the set-up that fills rain_grid: not kept.
  io("station_total", a.station_total);
  io("cover", a.cover);
  io("fp", a.fp);
  io("pump_discharge", a.pump_discharge);
  io("face_coefficient", a.face_coefficient);
  io("face_width", a.face_width);
  io("face_level", a.face_level);
  io("dike_width", a.dike_width);
  io("rain_total", a.rain_total);
  io("depth_at_entry", a.depth_at_entry);
  io.cells_or_zero("flood_duration", a.flood_duration, model.rc, statistics);
  io.cells_or_zero("wet_start_time", a.wet_start_time, model.rc, statistics);
  io("pump_state", a.pump_state);
  io("pump_start_stage", a.pump_start_stage);
  io("pump_failure_stage", a.pump_failure_stage);
  io("pump_start_time", a.pump_start_time);
  io("pump_failure_time", a.pump_failure_time);
  io("snapshot_time", a.snapshot_time);
  io("dike_value_x", a.dike_value_x);
  io("dike_value_y", a.dike_value_y);
  io.cells_or_zero("TMAXI", a.TMAXI, model.rc, false);
  io("station_value", a.station_value);
  io("station_x_out", a.station_x_out);
  io("station_y_out", a.station_y_out);
  io("station_extra", a.station_extra);

  io("ireg", a.ireg);
  io("dike_cells", a.dike_cells);
  io("NDXX", a.NDXX);
  io("NDYY", a.NDYY);
  io("NVXX", a.NVXX);
  io("NUYY", a.NUYY);
  io("NDX", a.NDX);
  io("NDY", a.NDY);
  io("dike_table", a.dike_table);
  io("NVX", a.NVX);
  io("NUY", a.NUY);
  io("cell_station", a.cell_station);
  io("station_number", a.station_number);
  io("face_code", a.face_code);
  io.cells_or_zero("wet_state", a.wet_state, model.rc, statistics);
  io("npum", a.npum);
  io("snapshot_unit", a.snapshot_unit);
  io("station_unit", a.station_unit);
  io("IA", a.IA);
  io("IB", a.IB);
  io("dike_series_length", a.dike_series_length);

  io("snapshot_name", a.snapshot_name);
  io("station_name", a.station_name);
  io("dike_name", a.dike_name);

  auto& d = model.driver;
  io("driver.step", d.step);
  io("driver.initial_time_step", d.initial_time_step);
  io("driver.inflow_rate_total", d.inflow_rate_total);
  io("driver.inflow_volume", d.inflow_volume);
  io("driver.pumped_volume", d.pumped_volume);
  io("driver.DIISUM", d.DIISUM);
  io("driver.steps_taken", d.steps_taken);
  io("driver.step_loop_seconds", d.step_loop_seconds);
  // station_rain is scratch: the forcing refills it every step before reading it.

  // The run's records: the balance sums, the time-step figures, the overflow warning and the
  // maxima, so that a continued run reports as the run that never stopped.
  auto& b = model.records.balance;
  io("records.balance.rain_m3", b.rain_m3);
  io("records.balance.inflow_m3", b.inflow_m3);
  io("records.balance.break_m3", b.break_m3);
  io("records.balance.boundary_in_m3", b.boundary_in_m3);
  io("records.balance.boundary_out_m3", b.boundary_out_m3);
  io("records.balance.pumped_m3", b.pumped_m3);
  io("records.balance.initial_stored_m3", b.initial_stored_m3);
  io("records.balance.initial_clipped_m3", b.initial_clipped_m3);
  io("records.balance.pumped_seen_m3", b.pumped_seen_m3);
  io("records.balance.entries", b.entries);
  // Member by member: the struct's padding bytes are not state.
  auto& t = model.records.time_step;
  io("records.time_step.max_courant", t.max_courant);
  io("records.time_step.max_courant_step", t.max_courant_step);
  io("records.time_step.max_courant_I", t.max_courant_I);
  io("records.time_step.max_courant_J", t.max_courant_J);
  io("records.time_step.oscillation", t.oscillation);
  io("records.time_step.oscillation_step", t.oscillation_step);
  io("records.time_step.oscillation_I", t.oscillation_I);
  io("records.time_step.oscillation_J", t.oscillation_J);
  io("records.time_step.suggested_time_step_s", t.suggested_time_step_s);
  io("records.time_step.courant_warned", t.courant_warned);
  io("records.time_step.oscillation_warned", t.oscillation_warned);
  io("records.field_overflow_warned", model.records.field_overflow_warned);
  auto& m = model.records.maxima;
  io("records.maxima.enabled", m.enabled);
  io("records.maxima.depth", m.depth);
  io("records.maxima.speed", m.speed);
  io("records.maxima.hazard", m.hazard);
  io("records.maxima.time_of_depth", m.time_of_depth);
}

}  // namespace

void save_run_state(StateWriter& w, const CheckpointRecord& record, const Model& model) {
  Saving io{w};
  io("step", record.step);
  io("simulated_s", record.simulated_s);
  io("rain_first_layer", record.rain_first_layer);
  io("console_bytes", record.console_bytes);
  io("warnings", record.warnings);
  io("inputs", static_cast<std::uint64_t>(record.inputs.size()));
  for (const InputFileRecord& input : record.inputs) {
    save(w, input.unit);
    save(w, input.name);
    save(w, input.size);
    save(w, input.hash);
  }
  io("outputs", static_cast<std::uint64_t>(record.outputs.size()));
  for (const recordio::OutputUnitState& output : record.outputs) {
    save(w, output.unit);
    save(w, output.name);
    save(w, output.written);
    save(w, output.records);
    save(w, output.length);
  }
  transfer_model(io, model, record.rain_first_layer);
  io("end", 0);
}

void load_run_state(StateReader& r, CheckpointRecord& record, Model& model) {
  Loading io{r};
  io("step", record.step);
  io("simulated_s", record.simulated_s);
  io("rain_first_layer", record.rain_first_layer);
  io("console_bytes", record.console_bytes);
  io("warnings", record.warnings);
  std::uint64_t count = 0;
  io("inputs", count);
  r.check_count(count, 4);
  record.inputs.resize(static_cast<std::size_t>(count));
  for (InputFileRecord& input : record.inputs) {
    load(r, input.unit);
    load(r, input.name);
    load(r, input.size);
    load(r, input.hash);
  }
  io("outputs", count);
  r.check_count(count, 4);
  record.outputs.resize(static_cast<std::size_t>(count));
  for (recordio::OutputUnitState& output : record.outputs) {
    load(r, output.unit);
    load(r, output.name);
    load(r, output.written);
    load(r, output.records);
    load(r, output.length);
  }
  transfer_model(io, model, record.rain_first_layer);
  int end = 1;
  io("end", end);
  if (end != 0 || !r.at_end()) r.fail("holds more than its state");
}

}  // namespace sheetflow
