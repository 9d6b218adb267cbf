// Control file and the opening and closing of the run's files.
#include "gridprep/files.h"

#include <vector>

#include "recordio/file_roles.h"
#include "recordio/recordio.h"

namespace gridprep {

using recordio::Status;

// The order of the pointers below is the order of the records in the control file; moving one
// would give a file the wrong role.
FileNames read_control_file() {
  static const recordio::Layout kName("(A20)");
  recordio::open(kControlUnit, "gridprep.dat", Status::kOld);
  FileNames names;
  for (std::string* name :
       {&names.dtm, &names.elevation_raster, &names.grid_file, &names.point_list,
        &names.parameter_file, &names.roughness_raster, &names.cover_raster,
        &names.column_index_raster, &names.row_index_raster}) {
    // Sets the name to its full 20 characters before the record is read into it.
    name->assign(20, ' ');
    recordio::read(kControlUnit, kName, *name);
  }
  recordio::close(kControlUnit);
  return names;
}

// Works on names alone, so it can run before anything is opened. The control file counts as an
// input although it is already closed by then, which keeps an output from replacing it.
void check_output_names(const FileNames& names) {
  const std::vector<recordio::NamedFile> inputs = {{"the control file", "gridprep.dat"},
                                                   {"the DTM", names.dtm},
                                                   {"the parameter file", names.parameter_file}};
  // The cell number raster has a fixed name that the control file does not set, but it takes part
  // too: a cover raster called "simulated.grd" is refused.
  const std::vector<recordio::NamedFile> outputs = {
      {"the elevation raster", names.elevation_raster},
      {"the grid file", names.grid_file},
      {"the point list", names.point_list},
      {"the roughness raster", names.roughness_raster},
      {"the cover raster", names.cover_raster},
      {"the column index raster", names.column_index_raster},
      {"the row index raster", names.row_index_raster},
      {"the cell number raster", "simulated.grd"}};
  recordio::check_distinct_files(inputs, outputs);
}

// Compares no names itself, so check_output_names must run first; otherwise an output could be
// opened on the DTM or on another output.
void open_run_files(const FileNames& names) {
  recordio::open(kDtmUnit, names.dtm, Status::kOld);
  recordio::open(kElevationUnit, names.elevation_raster, Status::kUnknown);
  recordio::open(kGridFileUnit, names.grid_file, Status::kUnknown);
  recordio::open(kPointListUnit, names.point_list, Status::kUnknown);
  recordio::open(kParameterUnit, names.parameter_file, Status::kOld);
  recordio::open(kRoughnessUnit, names.roughness_raster, Status::kUnknown);
  recordio::open(kCoverUnit, names.cover_raster, Status::kUnknown);
  recordio::open(kColumnIndexUnit, names.column_index_raster, Status::kUnknown);
  recordio::open(kRowIndexUnit, names.row_index_raster, Status::kUnknown);
  // This literal must stay the same as the one in check_output_names, or the check would cover a
  // different file.
  recordio::open(kCellNumberUnit, "simulated.grd", Status::kUnknown);
}

// The DTM and parameter units are not in this list. An output added to open_run_files needs its
// unit here and its name in check_output_names.
void close_output_files() {
  for (int unit : {kElevationUnit, kGridFileUnit, kPointListUnit, kRoughnessUnit, kCoverUnit,
                   kColumnIndexUnit, kRowIndexUnit, kCellNumberUnit}) {
    recordio::close(unit);
  }
}

}  // namespace gridprep
