// The simulator's entry: finds every input through the name chain "2-d.dat" -> file list ->
// input files, opens the fixed output files, reads the header records that size the model,
// checks the storage plan and hands the model to the driver.
#include "sheetflow/run/entry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"
#include "recordio/file_roles.h"
#include "sheetflow/checkpoint/duration.h"
#include "sheetflow/checkpoint/restart.h"
#include "sheetflow/model.h"
#include "sheetflow/run/driver.h"
#include "sheetflow/run/entry_steps.h"
#include "sheetflow/run/run_folder.h"
#include "sheetflow/run/run_summary.h"
#include "sheetflow/run/storage_plan.h"
#include "sheetflow/units.h"

namespace sheetflow {

namespace {

using recordio::Layout;
using recordio::Status;

// The file list's name is the first record of "2-d.dat"; returns it.
std::string open_file_list() {
  static const Layout kName("(A20)");
  std::string name(20, ' ');
  recordio::open(kNameFileUnit, "2-d.dat", Status::kOld);
  recordio::read(kNameFileUnit, kName, name);
  recordio::close(kNameFileUnit);
  recordio::open(kFileListUnit, name, Status::kOld);
  return name;
}

// The five input names at the head of the file list, read ahead so that they can be
// checked against the fixed outputs before any output is opened. A list that ends early
// gives fewer names; the reading proper reports it.
std::vector<recordio::NamedFile> listed_inputs(const std::string& list_name) {
  static const char* const kRoles[] = {"the run-control file", "the grid file",
                                       "the inner-boundary file", "the dike file",
                                       "the manhole or rainfall file"};
  std::vector<recordio::NamedFile> inputs = {{"the name file", "2-d.dat"},
                                             {"the file list", list_name}};
  std::ifstream list(list_name.substr(0, list_name.find_last_not_of(' ') + 1));
  std::string line;
  for (const char* role : kRoles) {
    if (!std::getline(list, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    inputs.push_back({role, line.substr(0, 20)});
  }
  return inputs;
}

// The summary of a run that failed, written as far as the run got; never throws, so that
// the original failure is what main reports.
void report_failed_run(const Model& model, RunStage stage, double wall_seconds,
                       const std::string& started_at, std::exception_ptr error) noexcept {
  try {
    const flood_cli::Failure failure = flood_cli::describe_failure("sheetflow", error);
    RunSummary summary = summarize_run(model, stage, wall_seconds);
    summary.started_at = started_at;
    summary.exit_status = failure.exit_status;
    if (failure.exit_status == flood_cli::kExitCheckpointed) summary.status = "checkpointed";
    summary.error = failure.line;
    if (!failure.detail.empty()) summary.error += ": " + failure.detail;
    try {
      std::rethrow_exception(error);
    } catch (const recordio::WriteFailure& write_failure) {
      summary.failed_file = write_failure.file();
    } catch (...) {
    }
    write_run_summary_file(summary);
  } catch (...) {
    // Nothing to add: the run's own failure is reported by main.
  }
}

void report_finished_run(const Model& model, double wall_seconds, const std::string& started_at) {
  RunSummary summary = summarize_run(model, RunStage::kFinished, wall_seconds);
  summary.started_at = started_at;
  write_run_summary_file(summary);
  if (!model.options.quiet) print_run_summary(summary);
}

// A zero count read from a header is the loop count; the array length is at least 1.
void set_flag_and_length(int read_count, int& flag, int& length) {
  flag = read_count;
  length = read_count == 0 ? 1 : read_count;
}

// SHEETFLOW_LARGE set to anything but "" or "0" asks for a large model, as --large does.
bool large_from_environment() {
  const char* value = std::getenv("SHEETFLOW_LARGE");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

// SHEETFLOW_CHECKPOINT_EVERY gives the checkpoint interval when --checkpoint-every does not.
void take_checkpoint_interval_from_environment(RunOptions& options) {
  if (options.checkpoint_every_given) return;
  const char* value = std::getenv("SHEETFLOW_CHECKPOINT_EVERY");
  if (value == nullptr || std::string_view(value).empty()) return;
  const auto seconds = parse_duration(value);
  if (!seconds) {
    throw recordio::FatalError(
        "SHEETFLOW_CHECKPOINT_EVERY: expected a duration such as 30s, 10min or 1.5h, got \"" +
        std::string(value) + "\"");
  }
  options.checkpoint_every_s = *seconds;
}

// A run continued from a checkpoint: the model as it stood, the outputs cut back to it.
void resume_run(Model& model, const RunOptions& options) {
  model.options = options;
  model.options.large = options.large || large_from_environment();
  take_checkpoint_interval_from_environment(model.options);
  const RestartPoint point = restore_run(model);
  if (model.options.quiet) return;
  std::fprintf(stderr,
               "sheetflow: restarting from %s after step %d of %d (simulated %.0f s); standard "
               "output goes on from byte %lld of the run's console\n",
               point.path.c_str(), point.record.step, model.rc.last_step,
               point.record.simulated_s, static_cast<long long>(point.record.console_bytes));
  std::fflush(stderr);
}

void read_headers(RunControl& rc, bool large) {
  static const Layout kRunControlPrompt("(' PLEASE INPUT DATA FILE NAME: ', A20)");
  static const Layout kGridPrompt("('INPUT THE grid file name :', A20)");
  static const Layout kInnerPrompt("('INPUT THE inner-bound file :', A20)");
  static const Layout kDikePrompt("('INPUT THE DIKE OVERFLOW OR BREAK file :', A20)");
  static const Layout kStationPrompt("(' PLEASE INPUT MANHOLE OR RAINFALL FILENAME: ', A20)");

  recordio::open(kRunControlUnit, take_file_name(kRunControlPrompt), Status::kOld);
  read_run_control_header(rc);

  recordio::open(kGridUnit, take_file_name(kGridPrompt), Status::kOld);
  read_grid_header(rc, large);

  recordio::open(kInnerBoundaryUnit, take_file_name(kInnerPrompt), Status::kOld);
  rc.inner_boundary_count = read_count_header(kInnerBoundaryUnit);

  recordio::open(kDikeListUnit, take_file_name(kDikePrompt), Status::kOld);
  set_flag_and_length(read_count_header(kDikeListUnit), rc.dike_flag, rc.dike_count);

  recordio::open(kStationFileUnit, take_file_name(kStationPrompt), Status::kOld);
  set_flag_and_length(read_count_header(kStationFileUnit), rc.station_flag, rc.station_count);
}

const struct {
  int unit;
  const char* name;
} kOutputs[] = {{kCheckUnit, "2dcheck.out"},      {kTmaxiUnit, "FOR085.DAT"},
                {kPeakDepthUnit, "FOR080.DAT"},   {kFrontTimeUnit, "FOR090.DAT"},
                {kVolumeUnit, "FOR100.DAT"},      {kThiessenUnit, "thiesms.grd"},
                {kPumpFailureUnit, "FOR099.DAT"}, {kPumpStartUnit, "FOR098.DAT"}};

}  // namespace

void open_output_files() {
  for (const auto& output : kOutputs) recordio::open(output.unit, output.name, Status::kUnknown);
}

void check_fixed_outputs(const std::vector<recordio::NamedFile>& inputs) {
  std::vector<recordio::NamedFile> outputs;
  for (const auto& output : kOutputs) outputs.push_back({"the output", output.name});
  recordio::check_distinct_files(inputs, outputs);
}

std::string take_file_name(const Layout& prompt) {
  static const Layout kName("(A20)");
  std::string name(20, ' ');
  recordio::read(kFileListUnit, kName, name);
  recordio::write(recordio::kConsole, prompt, name);
  return name;
}

void open_run(Model& model, const RunOptions& options) {
  model.options = options;
  model.options.large = options.large || large_from_environment();
  take_checkpoint_interval_from_environment(model.options);
  check_fixed_outputs(listed_inputs(open_file_list()));
  open_output_files();
  read_headers(model.rc, model.options.large);
  check_storage_plan(plan_storage(model.rc), model.options.large);
  check_model_memory(model.rc);
  allocate_model_arrays(model);
}

void run_sheetflow(const RunOptions& options) {
  const recordio::FileRoleCheck file_roles;
  // Before anything is read or written: a second run in this directory stops here.
  RunFolderLock lock;
  const std::string started_at = utc_now();
  const auto started = std::chrono::steady_clock::now();
  const auto wall_seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // The model is large (every array of the run); it lives on the heap for the whole run.
  auto model = std::make_unique<Model>();
  RunStage stage = RunStage::kStarted;
  if (options.restart) {
    // A checkpoint that cannot be used is refused before anything is written, the summary
    // of the run it came from included.
    try {
      resume_run(*model, options);
    } catch (...) {
      lock.withdraw();
      throw;
    }
    stage = RunStage::kStepping;
  }
  // Before any output is opened, the folder says that a run is under way, so that a run
  // killed later never leaves an earlier run's summary beside its own partial files.
  write_run_summary_file(running_summary(started_at));
  try {
    if (!options.restart) {
      open_run(*model, options);
      stage = RunStage::kHeadersRead;
    }
    run_driver(*model, options.restart);
    // Every output written out and closed, each result checked: a full disk fails the run.
    recordio::close_all();
  } catch (...) {
    if (model->driver.steps_taken > 0) stage = RunStage::kStepping;
    report_failed_run(*model, stage, wall_seconds(), started_at, std::current_exception());
    throw;
  }
  report_finished_run(*model, wall_seconds(), started_at);
}

}  // namespace sheetflow
