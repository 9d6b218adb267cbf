#include "sheetflow/run/progress.h"

#include <unistd.h>

#include <cstdio>

#include "recordio/recordio.h"
#include "sheetflow/run/run_clock.h"

namespace sheetflow {

namespace {

// Least wall time between two redraws on a terminal.
constexpr double kRedrawSeconds = 0.25;

double seconds_between(std::chrono::steady_clock::time_point from,
                       std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// "42 s", "12.5 min" or "3.25 h": simulated and wall times in the unit that reads best.
void format_duration(char* out, std::size_t size, double seconds) {
  if (seconds < 120.0) {
    std::snprintf(out, size, "%.0f s", seconds);
  } else if (seconds < 7200.0) {
    std::snprintf(out, size, "%.1f min", seconds / 60.0);
  } else {
    std::snprintf(out, size, "%.2f h", seconds / 3600.0);
  }
}

}  // namespace

StepProgress::StepProgress(Model& model, int first_step)
    : model_(model),
      total_steps_(static_cast<long>(model.rc.last_step) - model.rc.first_step + 1),
      simulated_total_s_(
          simulated_end_of_step(model.rc, model.rc.last_step, model.driver.initial_time_step)),
      shown_(!model.options.quiet && total_steps_ > 0),
      terminal_(::isatty(STDERR_FILENO) != 0),
      started_(Clock::now()),
      last_drawn_(started_) {
  if (first_step <= model.rc.first_step) model_.driver.steps_taken = 0;
  steps_before_ = model_.driver.steps_taken;
  // The plain lines go on at the next tenth not yet reported.
  while (steps_before_ * 10 >= next_tenth_ * total_steps_ && total_steps_ > 0) ++next_tenth_;
}

StepProgress::~StepProgress() {
  if (line_open_) std::fputs("\n", stderr);
}

void StepProgress::tick(int step) {
  const long done = ++model_.driver.steps_taken;
  if (!shown_) return;
  if (!terminal_) {
    // A plain line at each tenth of the steps; the clock is read only then.
    if (done * 10 < next_tenth_ * total_steps_) return;
    while (done * 10 >= next_tenth_ * total_steps_) ++next_tenth_;
    // The loop above has skipped every tenth already reached, so a short run prints at most one
    // line per step: with 4 steps, step 1 passes 10 >= 4 and 10 >= 8 and leaves next_tenth_ at 3.
    show(step, Clock::now());
    return;
  }
  const Clock::time_point now = Clock::now();
  // The last step is drawn however recent the previous redraw, so the line ends at 100 %.
  if (seconds_between(last_drawn_, now) < kRedrawSeconds && done < total_steps_) return;
  show(step, now);
}

void StepProgress::show(int step, Clock::time_point now) {
  const long done = model_.driver.steps_taken;
  const double elapsed = seconds_between(started_, now);
  const double rate = elapsed > 0.0 ? static_cast<double>(done - steps_before_) / elapsed : 0.0;
  const double left = rate > 0.0 ? static_cast<double>(total_steps_ - done) / rate : 0.0;
  const double t = simulated_end_of_step(model_.rc, step, model_.driver.initial_time_step);
  char simulated[32], total[32], remaining[32];
  format_duration(simulated, sizeof simulated, t);
  format_duration(total, sizeof total, simulated_total_s_);
  format_duration(remaining, sizeof remaining, left);
  char line[200];
  std::snprintf(line, sizeof line,
                "sheetflow: simulated %s of %s (%3.0f %%), %.0f steps/s, about %s left", simulated,
                total, 100.0 * static_cast<double>(done) / static_cast<double>(total_steps_), rate,
                remaining);
  if (terminal_) {
    // Console lines written since the last redraw go above the progress line.
    std::fputs("\r\033[K", stderr);
    recordio::flush_console();
    std::fprintf(stderr, "%s", line);
    line_open_ = true;
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
  std::fflush(stderr);
  last_drawn_ = now;
}

void StepProgress::finish() {
  // A continued run adds its loop's time to the time of the steps before it.
  if (steps_before_ == 0) model_.driver.step_loop_seconds = 0.0;
  model_.driver.step_loop_seconds += seconds_between(started_, Clock::now());
  if (line_open_) std::fputs("\n", stderr);
  std::fflush(stderr);
  line_open_ = false;
}

}  // namespace sheetflow
