// The ensemble file: a few "key = value" lines naming the base case, the scenario table,
// the output folder and, optionally, the coordinate system of the collected maps. Paths
// are taken relative to the ensemble file's folder.
//
//   # three rain factors x two breaches of the valley example
//   base  = ../../out/ensemble/base
//   table = scenarios.csv
//   out   = ../../out/ensemble
//   crs   = EPSG:nnnn
#pragma once

#include <filesystem>
#include <string>

namespace floodens {

struct EnsembleFile {
  std::filesystem::path path;   // the ensemble file itself, absolute
  std::filesystem::path base;   // prepared case folder
  std::filesystem::path table;  // scenario table
  std::filesystem::path out;    // where the scenarios and the collected maps go
  std::string crs;              // any definition GDAL accepts; empty: none written
};

// Reads the ensemble file; an unknown key, a missing one or a line without "=" is a
// FatalError naming the file and line.
EnsembleFile read_ensemble_file(const std::filesystem::path& path);

}  // namespace floodens
