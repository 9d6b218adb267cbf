/*
 * Turns the state of a run's model into a RunSummary and renders that summary as JSON or as lines
 * on standard error. summarize_run does the collecting, and the stage it is given decides how much
 * of the model is read. It leaves exit_status, error, failed_file and started_at at their
 * defaults, for the caller to fill before rendering. The renderers read only the summary, not the
 * model, so a figure has to be stored there before either can show it. Times are in seconds and
 * volumes in cubic metres, while the run control gives its end time in time units.
 */
#include "sheetflow/run/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "cli/command_line.h"
#include "recordio/warnings.h"
#include "sheetflow/domain_cells.h"
#include "sheetflow/run/json_text.h"
#include "sheetflow/run/maxima.h"
#include "sheetflow/run/run_clock.h"
#include "sheetflow/run/snapshots.h"
#include "sheetflow/run/volume_balance.h"

namespace sheetflow {

namespace {

// Depths reported below this are worth a look: the scheme let a cell go dry past zero.
constexpr double kNegativeDepthLimit = -0.01;
// In an output mode other than 0, a snapshot that is reached adds ten names to the file list, one
// for each prefix.
constexpr const char* kSnapshotRasterPrefixes[] = {"df0", "dfz", "uu0", "vv0", "uva",
                                                   "rai", "dur", "max", "u00", "v00"};

// Strips blanks at the end only; leading blanks stay, and a name made of blanks alone becomes an
// empty string.
std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

CellDepth depth_at(const Model& model, double value, int I, int J) {
  return {value, I, J, model.a.x(I, J), model.a.y(I, J)};
}

// Peak depth over the snapshot times and the end of the run, and the most negative depth at
// the end, both above minimum_depth, over the domain cells.
void find_depth_extremes(const Model& model, RunSummary& summary) {
  const ModelArrays& a = model.a;
  // Both depths are taken relative to minimum_depth: with 0.01 m, a final depth of 0.25 m and a
  // recorded peak of 0.30 m give now = 0.24 and peak = 0.29.
  const double h_min = model.rc.minimum_depth;
  bool first = true;
  CellDepth lowest;
  for_each_domain_cell(model, [&](int I, int J) {
    const double now = a.depth_after_sweep(I, J) - h_min;
    const double peak = std::max(cell_or_zero(a.peak_depth, I, J) - h_min, now);
    // The first cell seeds both extremes. Without that, the default of 0 would win over peaks that
    // are all negative and leave the cell at I = 0, J = 0. The strict comparisons keep the earlier
    // visited cell on a tie.
    if (first || peak > summary.peak_depth.value_m)
      summary.peak_depth = depth_at(model, peak, I, J);
    if (first || now < lowest.value_m) lowest = depth_at(model, now, I, J);
    first = false;
  });
  // A lowest depth of -0.004 m is not recorded, one of -0.02 m is. With no domain cell, lowest was
  // never set and peak_depth keeps its zeros.
  if (!first && lowest.value_m < kNegativeDepthLimit) summary.most_negative_depth = lowest;
}

// Derives the names from the run control and the model, without looking in the directory, so a
// change in what the outputs write has to be repeated here.
std::vector<std::string> files_written(const Model& model) {
  const RunControl& rc = model.rc;
  std::vector<std::string> files = {"2dcheck.out", "FOR080.DAT",  "FOR085.DAT", "FOR090.DAT",
                                    "FOR100.DAT",  "thiesms.grd", "FOR098.DAT", "FOR099.DAT"};
  if (rc.rain_mode == 2 || rc.rain_mode == 4) {
    // The weight cache is read, not written, when the run reuses it.
    if (rc.kriging_switch != 1) files.push_back("alabatemp");
    files.insert(files.end(), {"alaba", "tempout"});
  }
  for (int s = 1; s <= rc.station_output_count; ++s) {
    files.push_back(trimmed(model.a.station_name(s)));
  }
  // Snapshots count from 1 and this vector from 0, hence k - 1 below. A snapshot that no step ends
  // on has no file and is left out.
  const std::vector<bool> reached = snapshots_reached(model);
  for (int k = 1; k <= rc.snapshot_count; ++k) {
    if (!reached[static_cast<std::size_t>(k - 1)]) continue;
    const std::string& name = model.a.snapshot_name(k);
    // Mode 0 lists one file under the snapshot's own name; the other modes list one per raster
    // prefix, so three reached snapshots add 3 names or 30.
    if (rc.output_mode == 0) {
      files.push_back(trimmed(name));
      continue;
    }
    for (const char* prefix : kSnapshotRasterPrefixes) {
      files.push_back(trimmed(prefixed_name(name, prefix)));
    }
  }
  return files;
}

// The first matching reason wins: a run that was both cut to the dike window and slowed by halving
// reports "dike_series_end". The test for an empty step range comes first because the later clock
// call needs a real last step.
std::string end_reason(const Model& model) {
  const RunControl& rc = model.rc;
  if (rc.last_step < rc.first_step) return "no_steps";
  if (rc.dike_flag != 0 && rc.end_time > rc.dike_window_end) return "dike_series_end";
  // The end the last step would have with an unchanged time step. A last_step of 100 at 10 s plans
  // 1000 s; a simulated end of 800 s then means that halving cost the rest.
  const double planned = rc.last_step * model.driver.initial_time_step;
  if (simulated_end_of_step(rc, rc.last_step, model.driver.initial_time_step) < planned) {
    return "time_step_halved";
  }
  return "end_time";
}

// Fills in the figures the stage allows. The requested end needs only the run control; the rest
// depends on the step range and the arrays, so the early stages return before it.
void add_run_figures(const Model& model, RunStage stage, RunSummary& summary) {
  const RunControl& rc = model.rc;
  const double initial_time_step = model.driver.initial_time_step;
  summary.requested_end_s = rc.end_time * rc.seconds_per_time_unit;
  if (stage == RunStage::kStarted || stage == RunStage::kHeadersRead) return;
  summary.steps = model.driver.steps_taken;
  if (rc.last_step >= rc.first_step) {
    summary.simulated_start_s = simulated_start_of_step(rc, rc.first_step, initial_time_step);
    // The last completed step, inclusive: first_step 11 with 5 steps taken gives 15. With no step
    // taken this would fall before first_step, so the end is set to the start instead and the
    // simulated span is zero.
    const int last_done = rc.first_step + static_cast<int>(summary.steps) - 1;
    summary.simulated_end_s = summary.steps > 0
                                  ? simulated_end_of_step(rc, last_done, initial_time_step)
                                  : summary.simulated_start_s;
  }
  // For other stages the "failed" that summarize_run has already set must stay.
  if (stage == RunStage::kFinished) summary.end_reason = end_reason(model);
  for_each_domain_cell(model, [&](int, int) { ++summary.cells; });
  const double loop_seconds = model.driver.step_loop_seconds;
  // Avoids dividing by zero when no loop time was recorded; the speed then stays 0. As an example,
  // 1000 cells over 200 steps in 4 s give 50000 cell-steps per second.
  if (loop_seconds > 0.0) {
    summary.cell_steps_per_second =
        static_cast<double>(summary.cells) * static_cast<double>(summary.steps) / loop_seconds;
  }
  summary.open_boundaries = rc.boundary_code >= 1 && rc.boundary_code <= 15;
  summary.inflow_m3 = model.driver.inflow_volume;
  summary.stored_m3 = stored_volume(model);
  summary.outflow_m3 = model.driver.pumped_volume;
  // The error is the share of the inflow found neither in storage nor in the pumped volume: 200 m3
  // in, 150 stored and 40 pumped leave 10, or 5 percent. A negative value means more water than
  // came in. Without inflow there is nothing to relate it to, and it stays 0.
  if (summary.inflow_m3 != 0.0) {
    const double unaccounted = summary.inflow_m3 - summary.stored_m3 - summary.outflow_m3;
    summary.balance_error_percent = 100.0 * unaccounted / summary.inflow_m3;
  }
  find_depth_extremes(model, summary);
  summary.balance = model.records.balance.entries;
  // Makes add_time_step_check write the figures instead of null, and print_run_summary show its
  // time step line.
  summary.time_step_checked = true;
  summary.time_step = model.records.time_step;
  // Has to come before the file list below, which appends these names so that the printed file
  // count includes them.
  if (model.records.maxima.enabled && stage == RunStage::kFinished) {
    summary.maxima_files = maxima_file_names();
  }
  if (stage == RunStage::kFinished) {
    summary.files_written = files_written(model);
    summary.files_written.insert(summary.files_written.end(), summary.maxima_files.begin(),
                                 summary.maxima_files.end());
  }
}

// Writes every entry, unlike print_balance, which thins them out; a run without a report time
// gives an empty array.
void add_balance(JsonWriter& json, const std::vector<BalanceEntry>& entries) {
  json.begin_array("balance");
  for (const BalanceEntry& e : entries) {
    json.begin_object();
    json.member("time_s", e.time_s);
    json.member("rain_m3", e.rain_m3);
    json.member("inflow_m3", e.inflow_m3);
    json.member("break_m3", e.break_m3);
    json.member("boundary_in_m3", e.boundary_in_m3);
    json.member("boundary_out_m3", e.boundary_out_m3);
    json.member("pumped_m3", e.pumped_m3);
    json.member("clipped_m3", e.clipped_m3);
    json.member("stored_m3", e.stored_m3);
    json.member("residual_m3", e.residual_m3);
    json.member("residual_percent", e.residual_percent);
    json.end_object();
  }
  json.end_array();
}

// The key is present in either case: null tells a reader that no figures were collected, where
// zeros would look like measured values.
void add_time_step_check(JsonWriter& json, const RunSummary& summary) {
  if (!summary.time_step_checked) {
    json.null_member("time_step_check");
    return;
  }
  const TimeStepFigures& t = summary.time_step;
  json.begin_object("time_step_check");
  json.member("max_courant", t.max_courant);
  json.member("max_courant_step", t.max_courant_step);
  json.begin_object("max_courant_cell");
  json.member("I", t.max_courant_I);
  json.member("J", t.max_courant_J);
  json.end_object();
  json.member("oscillation", t.oscillation);
  json.member("oscillation_step", t.oscillation_step);
  json.begin_object("oscillation_cell");
  json.member("I", t.oscillation_I);
  json.member("J", t.oscillation_J);
  json.end_object();
  json.member("suggested_time_step_s", t.suggested_time_step_s);
  json.end_object();
}

void add_depth(JsonWriter& json, const char* key, const CellDepth& depth) {
  json.begin_object(key);
  json.member("value_m", depth.value_m);
  json.member("I", depth.I);
  json.member("J", depth.J);
  json.member("x", depth.x);
  json.member("y", depth.y);
  json.end_object();
}

}  // namespace

RunSummary summarize_run(const Model& model, RunStage stage, double wall_time_s) {
  RunSummary summary;
  // A thread option of 0 or less is reported as 1.
  summary.threads = model.options.threads > 0 ? model.options.threads : 1;
  summary.wall_time_s = wall_time_s;
  // A new RunSummary starts out as "finished" with "end_time", so any earlier stage has to
  // overwrite both.
  if (stage != RunStage::kFinished) {
    summary.status = "failed";
    summary.end_reason = "failed";
  }
  if (stage != RunStage::kStarted) add_run_figures(model, stage, summary);
  // Taken at this moment; a warning issued later, such as one from write_run_summary_file, is not
  // in the list.
  summary.warnings = recordio::warnings_issued();
  return summary;
}

// The members appear in the order of these calls. Values that do not apply are written as null
// rather than dropped, so the set of top-level keys is the same for a running, a finished and a
// failed run.
std::string run_summary_json(const RunSummary& summary) {
  JsonWriter json;
  json.begin_object();
  json.member("program", "sheetflow");
  json.member("version", flood_cli::suite_version());
  json.member("status", summary.status);
  // A running process has no exit status yet, and the default 0 would read as success.
  if (summary.status == "running") {
    json.null_member("exit_status");
  } else {
    json.member("exit_status", summary.exit_status);
  }
  if (summary.error.empty()) {
    json.null_member("error");
  } else {
    json.member("error", summary.error);
  }
  if (summary.failed_file.empty()) {
    json.null_member("failed_file");
  } else {
    json.member("failed_file", summary.failed_file);
  }
  json.member("threads", summary.threads);
  json.member("simulated_start_s", summary.simulated_start_s);
  json.member("simulated_end_s", summary.simulated_end_s);
  json.member("requested_end_s", summary.requested_end_s);
  json.member("end_reason", summary.end_reason);
  json.member("steps", summary.steps);
  json.member("wall_time_s", summary.wall_time_s);
  json.member("cells", summary.cells);
  json.member("cell_steps_per_second", summary.cell_steps_per_second);
  json.begin_object("volumes_m3");
  json.member("inflow", summary.inflow_m3);
  json.member("stored", summary.stored_m3);
  json.member("outflow", summary.outflow_m3);
  json.member("balance_error_percent", summary.balance_error_percent);
  json.end_object();
  add_depth(json, "peak_depth", summary.peak_depth);
  if (summary.most_negative_depth) {
    add_depth(json, "most_negative_depth", *summary.most_negative_depth);
  } else {
    json.null_member("most_negative_depth");
  }
  json.member("files_written", summary.files_written);
  json.member("warnings", summary.warnings);
  json.member("started_at", summary.started_at);
  add_balance(json, summary.balance);
  add_time_step_check(json, summary);
  json.member("maxima_files", summary.maxima_files);
  json.end_object();
  return json.text();
}

// The other members keep their defaults, so the JSON shows zero figures, empty lists and a null
// time_step_check until a later summary replaces it.
RunSummary running_summary(const std::string& started_at) {
  RunSummary summary;
  summary.status = "running";
  summary.end_reason = "running";
  summary.started_at = started_at;
  return summary;
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  // gmtime_r fills this local struct, where gmtime would use storage shared between threads.
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void write_run_summary_file(const RunSummary& summary) {
  const std::string text = run_summary_json(summary);
  // Lies in the same directory as the final name, so the rename stays within one file system and
  // replaces the old file in one step.
  static const char* const kTemporary = "run-summary.json.tmp";
  std::FILE* file = std::fopen(kTemporary, "wb");
  if (file == nullptr) {
    recordio::warn("cannot write \"run-summary.json\" in the run directory");
    return;
  }
  // The result is kept rather than acted on at once, because the file has to be closed after a
  // short write too.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the condition: it runs in every case, and it flushes buffered data, so a
  // full disk may show up only there. The rename is reached only when both write and close
  // succeeded, which keeps a partial file from taking the final name.
  if (std::fclose(file) != 0 || !written || std::rename(kTemporary, "run-summary.json") != 0) {
    std::remove(kTemporary);
    recordio::warn("cannot write \"run-summary.json\" in the run directory");
  }
}

namespace {

// The closed balance on standard error: one line per report time, at most kShownRows of them
// (spread over the run, the last always among them); run-summary.json has every one.
constexpr std::size_t kShownRows = 12;

// Prints a table of at most kShownRows entries, with the four sources of water added into one "in"
// column.
void print_balance(std::FILE* out, const std::vector<BalanceEntry>& entries) {
  if (entries.empty()) {
    std::fprintf(out, "  volume balance: no report time reached\n");
    return;
  }
  std::fprintf(out,
               "  volume balance (m3, since the start):\n  %10s %14s %14s %14s %12s %14s %12s %11s\n",
               "time s", "in", "out at edges", "pumped", "below h_min", "stored", "residual",
               "residual %");
  const std::size_t n = entries.size();
  const std::size_t shown = std::min(n, kShownRows);
  // With n = 30 and 12 rows, k = 0 gives 29 - 11 * 29 / 11 = 0, k = 1 gives 29 - 290 / 11 = 29 -
  // 26 = 3, and k = 11 gives 29. The case shown == n also covers a single entry, where shown - 1
  // would be a zero divisor.
  for (std::size_t k = 0; k < shown; ++k) {
    // Evenly spread rows ending at the last entry.
    const std::size_t index = shown == n ? k : (n - 1) - (shown - 1 - k) * (n - 1) / (shown - 1);
    const BalanceEntry& e = entries[index];
    const double in = e.rain_m3 + e.inflow_m3 + e.break_m3 + e.boundary_in_m3;
    char percent[32];
    // An infinite or NaN percentage is shown as a dash.
    if (std::isfinite(e.residual_percent)) {
      std::snprintf(percent, sizeof percent, "%.2e", e.residual_percent);
    } else {
      std::snprintf(percent, sizeof percent, "-");
    }
    std::fprintf(out, "  %10.0f %14.2f %14.2f %14.2f %12.2f %14.2f %12.3g %11s\n", e.time_s, in,
                 e.boundary_out_m3, e.pumped_m3, e.clipped_m3, e.stored_m3, e.residual_m3,
                 percent);
  }
  if (shown < n) {
    std::fprintf(out, "  (%zu of %zu report times shown; every one in run-summary.json)\n",
                 shown, n);
  }
}

}  // namespace

// Meant for a finished run: the first line says so without looking at status.
void print_run_summary(const RunSummary& s) {
  std::FILE* out = stderr;
  std::fprintf(out, "sheetflow: finished: simulated %.0f s to %.0f s of %.0f s asked (%s)\n",
               s.simulated_start_s, s.simulated_end_s, s.requested_end_s, s.end_reason.c_str());
  std::fprintf(out, "  %ld steps in %.2f s wall time, %ld cells, %.3g cell-steps/s\n", s.steps,
               s.wall_time_s, s.cells, s.cell_steps_per_second);
  print_balance(out, s.balance);
  if (s.time_step_checked) {
    const TimeStepFigures& t = s.time_step;
    std::fprintf(out,
                 "  time step: largest Courant number %.3f (step %d, I = %d, J = %d), largest "
                 "odd-even share of the depths %.3f (step %d)\n",
                 t.max_courant, t.max_courant_step, t.max_courant_I, t.max_courant_J,
                 t.oscillation, t.oscillation_step);
  }
  std::fprintf(out, "  peak depth %.3f m at I = %d, J = %d (x = %.2f, y = %.2f)\n",
               s.peak_depth.value_m, s.peak_depth.I, s.peak_depth.J, s.peak_depth.x,
               s.peak_depth.y);
  // Unset unless the final depths went below kNegativeDepthLimit, so the line is usually absent
  // for a well-behaved run.
  if (s.most_negative_depth) {
    const CellDepth& d = *s.most_negative_depth;
    std::fprintf(out, "  most negative depth %.3f m at I = %d, J = %d (x = %.2f, y = %.2f)\n",
                 d.value_m, d.I, d.J, d.x, d.y);
  }
  std::fprintf(out, "  %zu files written", s.files_written.size());
  if (!s.warnings.empty()) std::fprintf(out, ", %zu warning(s) above", s.warnings.size());
  std::fprintf(out, "; details in run-summary.json\n");
  std::fflush(out);
}

}  // namespace sheetflow
