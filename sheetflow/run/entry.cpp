// The simulator's entry: finds every input through the name chain "2-d.dat" -> file list ->
// input files, opens the fixed output files, reads the header records that size the model,
// checks the storage plan and hands the model to the driver.
#include "sheetflow/run/entry.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recordio/file_roles.h"
#include "sheetflow/model.h"
#include "sheetflow/run/driver.h"
#include "sheetflow/run/entry_steps.h"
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

// A zero count read from a header is the loop count; the array length is at least 1.
void set_flag_and_length(int read_count, int& flag, int& length) {
  flag = read_count;
  length = read_count == 0 ? 1 : read_count;
}

void read_headers(RunControl& rc) {
  static const Layout kRunControlPrompt("(' PLEASE INPUT DATA FILE NAME: ', A20)");
  static const Layout kGridPrompt("('INPUT THE grid file name :', A20)");
  static const Layout kInnerPrompt("('INPUT THE inner-bound file :', A20)");
  static const Layout kDikePrompt("('INPUT THE DIKE OVERFLOW OR BREAK file :', A20)");
  static const Layout kStationPrompt("(' PLEASE INPUT MANHOLE OR RAINFALL FILENAME: ', A20)");

  recordio::open(kRunControlUnit, take_file_name(kRunControlPrompt), Status::kOld);
  read_run_control_header(rc);

  recordio::open(kGridUnit, take_file_name(kGridPrompt), Status::kOld);
  read_grid_header(rc);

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

std::unique_ptr<Model> open_run(const RunOptions& options) {
  // The model is large (every array of the run); it lives on the heap for the whole run.
  auto model = std::make_unique<Model>();
  model->options = options;
  check_fixed_outputs(listed_inputs(open_file_list()));
  open_output_files();
  read_headers(model->rc);
  check_storage_plan(plan_storage(model->rc));
  allocate_model_arrays(*model);
  return model;
}

void run_sheetflow(const RunOptions& options) {
  const recordio::FileRoleCheck file_roles;
  const std::unique_ptr<Model> model = open_run(options);
  run_driver(*model);
}

}  // namespace sheetflow
