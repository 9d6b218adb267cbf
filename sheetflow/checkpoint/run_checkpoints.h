// The checkpoints of one run's step loop: when one is due (the wall-clock interval, the
// simulated times asked for, a stop signal) and writing it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sheetflow/checkpoint/run_state.h"
#include "sheetflow/checkpoint/stop_signal.h"
#include "sheetflow/model.h"

namespace sheetflow {

// Whether the run takes checkpoints: an interval or times asked for, or a continued run
// (which stays resumable). Only then are stop signals caught.
bool checkpoints_wanted(const RunOptions& options);

class RunCheckpoints {
 public:
  // For a step loop whose next step starts at simulated second `simulated_now_s`; does
  // nothing (and catches no signal) unless checkpoints_wanted(options).
  RunCheckpoints(const RunOptions& options, double simulated_now_s);
  RunCheckpoints(const RunCheckpoints&) = delete;
  RunCheckpoints& operator=(const RunCheckpoints&) = delete;

  bool active() const { return active_; }
  // After a step that ended at `simulated_end_s`: whether to write a checkpoint now.
  bool due(double simulated_end_s);
  // Writes the checkpoint of the step just completed (model.driver.step); later steps read
  // the rain field from layer `rain_first_layer` on. After a stop signal, throws
  // flood_cli::RunCheckpointed naming the checkpoint.
  void write(const Model& model, double simulated_end_s, int rain_first_layer);

 private:
  using Clock = std::chrono::steady_clock;

  bool active_ = false;
  bool quiet_ = false;
  double every_s_ = 0.0;
  std::vector<double> at_s_;  // ascending, those still to come
  Clock::time_point last_written_;
  std::optional<StopSignalWatch> signals_;
  // The inputs' sizes and hashes, found at the first checkpoint (they are all read by then).
  std::optional<std::vector<InputFileRecord>> inputs_;
};

// Sizes and hashes of the files the run opened as inputs.
std::vector<InputFileRecord> record_input_files();

// The size and hash of one file, or nothing when it cannot be read.
struct FileFingerprint {
  std::int64_t size = 0;
  std::uint64_t hash = 0;
};
std::optional<FileFingerprint> fingerprint_file(const std::string& name);

}  // namespace sheetflow
