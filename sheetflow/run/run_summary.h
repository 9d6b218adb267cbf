// The end-of-run summary: what was simulated and why it ended there, how fast, the volume
// balance, the peak and most negative depths and the files written. Shown on standard error
// and written to "run-summary.json" in the run directory, for a finished run and, as far as
// it got, for a failed one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sheetflow/model.h"

namespace sheetflow {

// A depth and the cell where it is found, with the cell centre's coordinates.
struct CellDepth {
  double value_m = 0.0;
  int I = 0;
  int J = 0;
  double x = 0.0;
  double y = 0.0;
};

struct RunSummary {
  std::string status = "finished";  // "running", "finished" or "failed"
  int exit_status = 0;
  std::string error;  // the error line of a failed run, empty otherwise
  std::string failed_file;  // the output whose write, flush or close failed, if that ended it
  int threads = 1;
  double simulated_start_s = 0.0;
  double simulated_end_s = 0.0;
  double requested_end_s = 0.0;
  // "end_time", "dike_series_end", "time_step_halved", "no_steps" or "failed".
  std::string end_reason = "end_time";
  long steps = 0;
  double wall_time_s = 0.0;
  long cells = 0;
  double cell_steps_per_second = 0.0;
  double inflow_m3 = 0.0;
  double stored_m3 = 0.0;
  double outflow_m3 = 0.0;  // pumped out: the only outflow the model counts
  double balance_error_percent = 0.0;
  bool open_boundaries = false;  // the balance error then includes what left over them
  CellDepth peak_depth;
  std::optional<CellDepth> most_negative_depth;  // only below -0.01 m
  std::vector<std::string> files_written;
  std::vector<std::string> warnings;
  // When the run started, UTC, as 2027-01-02T14:17:46Z.
  std::string started_at;
  // The closed volume balance at every report time.
  std::vector<BalanceEntry> balance;
  // The time-step figures; absent from the summary before the step loop.
  bool time_step_checked = false;
  TimeStepFigures time_step;
  std::vector<std::string> maxima_files;  // written with --maxima
};

// How far the model of a run got: nothing read yet, the headers read, or the step range set.
enum class RunStage { kStarted, kHeadersRead, kStepping, kFinished };

// The summary a run writes before it reads anything: status "running" and the start time.
RunSummary running_summary(const std::string& started_at);

// The current time, UTC, as 2027-01-02T14:17:46Z.
std::string utc_now();

// Collects the summary of `model` at `stage`; wall_time_s is the whole run's wall time.
RunSummary summarize_run(const Model& model, RunStage stage, double wall_time_s);

// The summary as the one JSON object of "run-summary.json".
std::string run_summary_json(const RunSummary& summary);
// Writes "run-summary.json" in the current directory through a temporary name and a rename,
// so that a reader sees the old summary or the new one, never a part; a failure to write is a
// warning.
void write_run_summary_file(const RunSummary& summary);
// A few lines on standard error for the user.
void print_run_summary(const RunSummary& summary);

}  // namespace sheetflow
