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
