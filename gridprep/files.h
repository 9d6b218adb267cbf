// The files of a gridprep run: the names taken from "gridprep.dat" and the unit numbers
// every file is addressed by.
#pragma once

#include <array>
#include <string>

namespace gridprep {

inline constexpr int kControlUnit = 98;
inline constexpr int kDtmUnit = 23;
inline constexpr int kElevationUnit = 33;
inline constexpr int kGridFileUnit = 43;
inline constexpr int kPointListUnit = 53;
inline constexpr int kParameterUnit = 63;
inline constexpr int kRoughnessUnit = 73;
inline constexpr int kCoverUnit = 83;
inline constexpr int kColumnIndexUnit = 183;
inline constexpr int kRowIndexUnit = 283;
inline constexpr int kCellNumberUnit = 399;
inline constexpr int kAreaUnit = 93;

// The nine names of "gridprep.dat", each 20 characters, blank-padded.
struct FileNames {
  std::string dtm;
  std::string elevation_raster;
  std::string grid_file;
  std::string point_list;
  std::string parameter_file;
  std::string roughness_raster;
  std::string cover_raster;
  std::string column_index_raster;
  std::string row_index_raster;
};

// Opens "gridprep.dat", reads its nine (A20) names and closes it.
FileNames read_control_file();

// Refuses an output name that is the same file as an input or as another output, before
// any file of the run is opened.
void check_output_names(const FileNames& names);

// Opens the DTM, the outputs and the parameter file on their units, in the order the
// program uses them.
void open_run_files(const FileNames& names);

// Closes the output files in the program's closing order.
void close_output_files();

}  // namespace gridprep
