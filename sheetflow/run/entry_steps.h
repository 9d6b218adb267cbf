// The steps of the program entry: the name chain, the fixed output files and the header
// records of the run-control file and of the four input files.
#pragma once

#include <string>
#include <vector>

#include "recordio/file_roles.h"
#include "recordio/recordio.h"
#include "sheetflow/model.h"

namespace sheetflow {

// Opens, with status "unknown" and in this order, the check file and the fixed output files.
void open_output_files();
// Refuses a fixed output name that is the same file as one of `inputs` (the name chain and
// the input names of the file list), before any output is opened.
void check_fixed_outputs(const std::vector<recordio::NamedFile>& inputs);

// Reads the next name (A20) of the file list, shows it on the console after its prompt (a
// layout holding the prompt text and one A20 field) and returns it, blank-padded to 20.
std::string take_file_name(const recordio::Layout& prompt);

// Titles and records R1 to R9 of the run-control file (unit 20), each echoed to the check
// file; derives seconds_per_time_unit and pump_flag.
void read_run_control_header(RunControl& rc);

// Titles and records 4 to 11 of the grid file (unit 43): grid size, cell size, run counts.
// A grid wider than the 2500 values of a fixed row record is refused unless the run asked
// for a large model (`large`), whose grid file holds each row in one record however long.
void read_grid_header(RunControl& rc, bool large = false);

// Titles and the count record (/, A2, I6) of the inner-boundary, dike or station file.
int read_count_header(int unit);

}  // namespace sheetflow
