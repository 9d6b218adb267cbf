// Progress of the step loop on standard error: simulated time of total, steps per second and
// the time left. On a terminal one line is redrawn in place a few times a second; otherwise a
// plain line is written at every tenth of the steps. Nothing with --quiet. The clock is read
// once per step.
#pragma once

#include <chrono>

#include "sheetflow/model.h"

namespace sheetflow {

class StepProgress {
 public:
  // For a step loop from `first_step` (past rc.first_step in a run continued from a
  // checkpoint, whose steps so far stay counted).
  StepProgress(Model& model, int first_step);
  // Ends a redrawn line left open by a run that failed inside the loop.
  ~StepProgress();
  StepProgress(const StepProgress&) = delete;
  StepProgress& operator=(const StepProgress&) = delete;
  // After step `step` has been completed.
  void tick(int step);
  // After the loop: ends a redrawn line and records the loop's wall time.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  void show(int step, Clock::time_point now);

  Model& model_;
  long total_steps_;
  double simulated_total_s_;
  bool shown_;
  bool terminal_;
  Clock::time_point started_;
  Clock::time_point last_drawn_;
  long steps_before_ = 0;  // steps taken before this loop began
  long next_tenth_ = 1;  // plain lines: the next tenth of the steps to report
  bool line_open_ = false;
};

}  // namespace sheetflow
