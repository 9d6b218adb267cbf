/*
 * Each command loads the ensemble file and passes the work on to the code that plans, runs or
 * collects. The run, collect and task commands read the plan back from the output folder, so
 * planning has to come before them. Whether a scenario succeeded is read from its folder after the
 * run, which lets local runs, Slurm jobs and single tasks report in the same way. A task runs one
 * scenario, chosen by its zero-based index in the plan.
 */
#include "ensemble/commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ensemble/ensemble_file.h"
#include "ensemble/plan.h"
#include "ensemble/scenario_state.h"
#include "recordio/recordio.h"

namespace floodens {
namespace {

namespace fs = std::filesystem;

EnsembleFile load(const CommonOptions& common) {
  EnsembleFile ensemble = read_ensemble_file(common.ensemble_file);
  // An output folder given by the caller replaces the one from the file; it is made absolute here
  // so that later steps do not depend on the working directory.
  if (!common.out.empty()) ensemble.out = fs::absolute(common.out).lexically_normal();
  return ensemble;
}

fs::path own_executable() {
  std::error_code error;
  // On Linux this link leads to the running program itself, so its neighbours are found even when
  // it was started through PATH or a symbolic link.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw recordio::FatalError("cannot find the floodens executable: " + error.message());
  return self;
}

bool is_executable(const fs::path& path) {
  // Directories usually carry the execute bit too, so the permission test alone would accept them.
  return fs::is_regular_file(path) && access(path.c_str(), X_OK) == 0;
}

// Reports every scenario that has not finished, then the totals; 1 when any is left.
int report_states(const Plan& plan) {
  std::size_t finished = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const ScenarioState state = read_scenario_state(plan.scenario_dir(i));
    if (state.finished) {
      ++finished;
      continue;
    }
    std::fprintf(stderr, "floodens: %s\n", describe_state(plan.name(i), state).c_str());
  }
  std::fprintf(stderr, "floodens: %zu of %zu scenarios finished\n", finished, plan.size());
  return finished == plan.size() ? 0 : 1;
}

}  // namespace

fs::path find_sheetflow(const fs::path& given) {
  // A path given by the caller is the only one tried: if it cannot be run, the search below does
  // not step in.
  if (!given.empty()) {
    const fs::path path = fs::absolute(given);
    if (!is_executable(path))
      throw recordio::FatalError("simulator \"" + given.string() + "\" is not an executable file");
    return path;
  }
  const fs::path folder = own_executable().parent_path();
  for (const fs::path& candidate : {folder / "../sheetflow/sheetflow", folder / "sheetflow"}) {
    if (is_executable(candidate)) return fs::canonical(candidate);
  }
  if (const char* search = std::getenv("PATH")) {
    std::string_view paths = search;
    while (!paths.empty()) {
      const std::size_t colon = paths.find(':');
      const fs::path candidate = fs::path(std::string(paths.substr(0, colon))) / "sheetflow";
      // An empty PATH entry, as in "/usr/bin::/opt", leaves a candidate without a folder and is
      // skipped, so the current directory is not searched by accident.
      if (!candidate.parent_path().empty() && is_executable(candidate))
        return fs::absolute(candidate);
      paths = colon == std::string_view::npos ? std::string_view() : paths.substr(colon + 1);
    }
  }
  throw recordio::FatalError("cannot find the simulator \"sheetflow\"; give it with --sheetflow");
}

int plan_command(const CommonOptions& common) {
  const EnsembleFile ensemble = load(common);
  const std::size_t count = plan_ensemble(ensemble);
  std::fprintf(stderr, "floodens: planned %zu scenarios in %s\n", count,
               (ensemble.out / "scenarios").c_str());
  return 0;
}

int run_command(const CommonOptions& common, const RunOptions& options) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  // Finished scenarios are left out, so repeating the command picks up where an earlier one
  // stopped. This comes before the search for the simulator, which a completed ensemble does not
  // need.
  const std::vector<std::size_t> indices = unfinished_scenarios(plan);
  if (indices.empty()) {
    std::fprintf(stderr, "floodens: all %zu scenarios have finished; nothing to run\n",
                 plan.size());
    return 0;
  }
  const fs::path sheetflow = find_sheetflow(common.sheetflow);
  if (options.slurm) {
    const TaskCommand task{own_executable(), ensemble.path, ensemble.out, sheetflow};
    const std::string job = run_slurm(plan, indices, options.slurm_options, task);
    std::fprintf(stderr, "floodens: job array %s: %zu of %zu scenarios\n", job.c_str(),
                 indices.size(), plan.size());
    // Without waiting, the jobs may still be queued, so the states say nothing yet; status 0 then
    // means only that the array was submitted.
    if (!options.slurm_options.wait) return 0;
    return report_states(plan);
  }
  int parallel = options.local;
  // The library may report 0 cores when it cannot tell, hence the lower bound of one.
  if (parallel <= 0) parallel = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::fprintf(stderr, "floodens: running %zu of %zu scenarios, %d at a time\n", indices.size(),
               plan.size(), parallel);
  run_local(plan, indices, parallel, sheetflow);
  return report_states(plan);
}

int collect_command(const CommonOptions& common, CollectOptions options) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  // The coordinate system of the ensemble file serves only as the default for an option left
  // empty.
  if (options.crs.empty()) options.crs = ensemble.crs;
  const std::size_t used = collect_ensemble(plan, options);
  std::fprintf(stderr, "floodens: maps of %zu scenarios in %s\n", used,
               (ensemble.out / "collect").c_str());
  return 0;
}

int task_command(const CommonOptions& common, std::size_t index) {
  const EnsembleFile ensemble = load(common);
  const Plan plan = read_plan(ensemble.out);
  if (index >= plan.size()) {
    throw recordio::FatalError("task index \"" + std::to_string(index) + "\" is outside the " +
                               std::to_string(plan.size()) + " planned scenarios");
  }
  run_scenario(plan.scenario_dir(index), find_sheetflow(common.sheetflow));
  const ScenarioState state = read_scenario_state(plan.scenario_dir(index));
  std::fprintf(stderr, "floodens: %s\n", describe_state(plan.name(index), state).c_str());
  return state.finished ? 0 : 1;
}

}  // namespace floodens
