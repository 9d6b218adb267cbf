#include "sheetflow/checkpoint/run_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/checkpoint/checkpoint_file.h"

namespace sheetflow {
namespace {

// A small model in rain mode 4 (so that it has a rain field) with values in a few arrays of
// every kind: cell, face plane, sparse face values, series, lists, names.
void make_model(Model& m) {
  m.rc.ncols = 4;
  m.rc.nrows = 3;
  m.rc.series_intervals = 5;
  m.rc.rain_mode = 4;
  m.rc.station_count = 2;
  m.rc.dike_count = 1;
  m.rc.pump_count = 1;
  m.rc.snapshot_count = 2;
  m.rc.station_output_count = 1;
  m.rc.NDX1 = m.rc.NDY1 = 3;
  m.rc.time_step = 0.5;
  allocate_model_arrays(m);
  for (int J = 0; J <= 5; ++J) {
    for (int I = 0; I <= 6; ++I) {
      m.a.Z(I, J) = 10.0 * I + J + 0.25;
      m.a.wet_state(I, J) = (I + J) % 3;
      for (int t = 0; t <= 5; ++t) m.a.rain_grid(I, J, t) = 100.0 * t + I + 0.1 * J;
    }
  }
  m.a.U(3, 2) = -1.5;
  m.a.V(2, 3) = 2.5;
  m.a.face_code(3, 4) = 7;
  m.a.face_width[2](5, 4) = 3.75;
  m.a.face_level[0](3, 2) = -0.5;
  m.a.station_series(3, 2) = 42.0;
  m.a.pump_state(1) = 7.0;
  m.a.snapshot_name(2) = "snap2.out           ";
  m.driver.step = 17;
  m.driver.inflow_volume = 1234.5;
  m.driver.steps_taken = 12;
}

CheckpointRecord make_record() {
  CheckpointRecord r;
  r.step = 17;
  r.simulated_s = 8.5;
  r.rain_first_layer = 3;
  r.console_bytes = 999;
  r.warnings = {"first warning", "second"};
  r.inputs = {{20, "run.ctl", 321, 0xabcdefULL}};
  r.outputs = {{3, "FOR100.DAT", true, 4, 88}, {80, "FOR080.DAT", false, 0, 0}};
  return r;
}

std::string state_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.substr(64);
}

// Saving what was loaded gives the same bytes: every member the loader reads lands where
// the saver took it from. (A member missing from both lists stops the build instead.)
TEST(RunState, LoadingThenSavingGivesTheSameBytes) {
  const flood_test::ScratchDir dir;
  Model model;
  make_model(model);
  const CheckpointRecord record = make_record();
  const auto first = write_checkpoint_file(
      17, 8.5, [&](StateWriter& w) { save_run_state(w, record, model); });

  Model loaded;
  CheckpointRecord loaded_record;
  {
    const VerifiedCheckpoint checkpoint(first.path);
    StateReader reader = checkpoint.state();
    load_run_state(reader, loaded_record, loaded);
  }
  EXPECT_EQ(loaded_record.console_bytes, 999);
  EXPECT_EQ(loaded_record.warnings, record.warnings);
  ASSERT_EQ(loaded_record.outputs.size(), 2u);
  EXPECT_EQ(loaded_record.outputs[0].length, 88);
  EXPECT_FALSE(loaded_record.outputs[1].written);
  EXPECT_EQ(loaded.a.face_width[2](5, 4), 3.75);
  EXPECT_EQ(loaded.a.face_code(3, 4), 7);
  EXPECT_EQ(loaded.a.snapshot_name(2), "snap2.out           ");
  EXPECT_EQ(loaded.driver.inflow_volume, 1234.5);
  // The rain field keeps the layers from rain_first_layer on; earlier ones come back zero.
  EXPECT_EQ(loaded.a.rain_grid(2, 1, 2), 0.0);
  EXPECT_EQ(loaded.a.rain_grid(2, 1, 3), 302.1);
  EXPECT_EQ(loaded.a.rain_grid(6, 5, 5), 506.5);

  const auto second = write_checkpoint_file(
      18, 8.5, [&](StateWriter& w) { save_run_state(w, loaded_record, loaded); });
  EXPECT_EQ(state_bytes(first.path), state_bytes(second.path));
}

// A run without snapshots leaves the flood statistics and TMAXI unallocated; its checkpoint
// holds the zeros they stand for, byte for byte what the same model gives with the arrays
// allocated, and loading it leaves them unallocated again. With snapshots the statistics come
// back allocated even when they are all zero, since the snapshots write into them.
TEST(RunState, ArraysLeftUnallocatedGoInAsTheirZeros) {
  const flood_test::ScratchDir dir;
  Model model;
  make_model(model);
  model.rc.snapshot_count = 0;
  model.a.snapshot_time.resize(1, 0);
  model.a.snapshot_unit.resize(1, 0);
  model.a.snapshot_name.resize(1, 0);
  model.a.wet_state.fill(0);
  Model allocated = model;
  model.a.peak_depth = Grid2<double>();
  model.a.front_time = Grid2<double>();
  model.a.flood_duration = Grid2<double>();
  model.a.wet_start_time = Grid2<double>();
  model.a.wet_state = Grid2<int>();
  ASSERT_EQ(model.a.TMAXI.size(), 0u);
  allocated.a.TMAXI.resize(0, 6, 0, 5, 0.0);
  const CheckpointRecord record = make_record();
  const auto unallocated_file = write_checkpoint_file(
      17, 8.5, [&](StateWriter& w) { save_run_state(w, record, model); });
  const auto allocated_file = write_checkpoint_file(
      18, 8.5, [&](StateWriter& w) { save_run_state(w, record, allocated); });
  EXPECT_EQ(state_bytes(unallocated_file.path), state_bytes(allocated_file.path));

  for (const int snapshots : {0, 2}) {
    SCOPED_TRACE(snapshots);
    Model loaded;
    CheckpointRecord loaded_record;
    {
      const VerifiedCheckpoint checkpoint(allocated_file.path);
      StateReader reader = checkpoint.state();
      load_run_state(reader, loaded_record, loaded);
    }
    if (snapshots != 0) {
      // The same stream from a run that takes snapshots: rc is what sets the rule.
      loaded = Model();
      Model with_snapshots = allocated;
      with_snapshots.rc.snapshot_count = snapshots;
      const auto file = write_checkpoint_file(
          19, 8.5, [&](StateWriter& w) { save_run_state(w, record, with_snapshots); });
      const VerifiedCheckpoint checkpoint(file.path);
      StateReader reader = checkpoint.state();
      load_run_state(reader, loaded_record, loaded);
    }
    const std::size_t kept = snapshots != 0 ? 7u * 6u : 0u;
    EXPECT_EQ(loaded.a.peak_depth.size(), kept);
    EXPECT_EQ(loaded.a.front_time.size(), kept);
    EXPECT_EQ(loaded.a.flood_duration.size(), kept);
    EXPECT_EQ(loaded.a.wet_start_time.size(), kept);
    EXPECT_EQ(loaded.a.wet_state.size(), kept);
    EXPECT_EQ(loaded.a.TMAXI.size(), 0u);
  }

  // A statistic that is not all zero stays as it was saved.
  allocated.a.front_time(2, 2) = 0.5;
  const auto nonzero_file = write_checkpoint_file(
      20, 8.5, [&](StateWriter& w) { save_run_state(w, record, allocated); });
  Model loaded;
  CheckpointRecord loaded_record;
  const VerifiedCheckpoint checkpoint(nonzero_file.path);
  StateReader reader = checkpoint.state();
  load_run_state(reader, loaded_record, loaded);
  ASSERT_EQ(loaded.a.front_time.size(), 7u * 6u);
  EXPECT_EQ(loaded.a.front_time(2, 2), 0.5);
  EXPECT_EQ(loaded.a.peak_depth.size(), 0u);
}

// The raster buffer is freed only while it holds the station map and the run takes no raster
// snapshots; the checkpoint then writes the station map in its place, byte for byte the
// stream of the buffer it replaced.
TEST(RunState, RasterBufferFreedGoesInAsTheStationMap) {
  const flood_test::ScratchDir dir;
  Model model;
  make_model(model);
  for (int J = 1; J <= model.rc.nrows; ++J) {
    for (int I = 1; I <= model.rc.ncols; ++I) {
      model.a.cell_station(I, J) = 1 + (I + J) % 2;
      model.a.raster_buffer(I, J) = model.a.cell_station(I, J);
    }
  }
  const CheckpointRecord record = make_record();
  const auto kept_file = write_checkpoint_file(
      17, 8.5, [&](StateWriter& w) { save_run_state(w, record, model); });

  struct Case {
    const char* name;
    int output_mode;
    int I, J;  // a cell whose buffer value differs from the map, or 0
    double value;
    bool freed;
  };
  const Case cases[] = {
      {"text snapshots, buffer holds the map", 0, 0, 0, 0.0, true},
      {"raster snapshots keep it", 1, 0, 0, 0.0, false},
      {"output mode 2 takes raster snapshots too", 2, 0, 0, 0.0, false},
      {"a real cell off the map", 0, 2, 3, 7.0, false},
      {"a margin cell not zero", 0, 5, 0, 1.0, false},
      {"negative zero in the margin", 0, 0, 4, -0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = model;
    m.rc.output_mode = c.output_mode;
    if (c.I != 0 || c.J != 0) m.a.raster_buffer(c.I, c.J) = c.value;
    EXPECT_EQ(release_idle_raster_buffer(m), c.freed);
    EXPECT_EQ(m.a.raster_buffer.size() == 0, c.freed);
  }

  Model freed = model;
  ASSERT_TRUE(release_idle_raster_buffer(freed));
  const auto freed_file = write_checkpoint_file(
      18, 8.5, [&](StateWriter& w) { save_run_state(w, record, freed); });
  EXPECT_EQ(state_bytes(freed_file.path), state_bytes(kept_file.path));
}

// The folder keeps the newest two checkpoints; listing gives the newest first.
TEST(CheckpointFile, KeepsTheNewestTwo) {
  const flood_test::ScratchDir dir;
  for (const int step : {5, 40, 12}) {
    write_checkpoint_file(step, step * 1.0, [](StateWriter& w) { w.text("state"); });
  }
  EXPECT_EQ(list_checkpoints(), (std::vector<std::string>{checkpoint_path(40), checkpoint_path(12)}));
  const VerifiedCheckpoint newest(checkpoint_path(40));
  EXPECT_EQ(newest.header().step, 40);
  EXPECT_EQ(newest.header().simulated_s, 40.0);
}

// A stream that does not hold what the loader expects is refused at the first member that
// differs, naming it.
TEST(RunState, AnotherStreamIsRefusedByMemberName) {
  const flood_test::ScratchDir dir;
  const auto written =
      write_checkpoint_file(1, 0.0, [](StateWriter& w) { w.text("stepp"); w.value(1); });
  const VerifiedCheckpoint checkpoint(written.path);
  StateReader reader = checkpoint.state();
  Model model;
  CheckpointRecord record;
  try {
    load_run_state(reader, record, model);
    FAIL() << "loaded a foreign stream";
  } catch (const recordio::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("holds \"stepp\" at byte 0 where this sheetflow "
                                             "expects \"step\""),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace sheetflow
