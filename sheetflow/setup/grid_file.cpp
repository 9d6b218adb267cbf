#include "sheetflow/setup/grid_file.h"

#include <string>
#include <vector>

#include "recordio/input_layouts.h"
#include "recordio/message_text.h"
#include "recordio/row_layout.h"
#include "sheetflow/check_file.h"

namespace sheetflow {

namespace {

using recordio::Layout;

// Two lines of text before each block: a row of stars and the block's caption.
void skip_caption() {
  static const Layout kSkip(recordio::input_layouts::two_label_lines);
  recordio::read(kGridUnit, kSkip);
}

// A run list, ten values per record, continuation records from column 3.
void read_run_list(Array1<int>& list) {
  static const Layout kList(recordio::input_layouts::grid_run_list);
  std::string tag(2, ' ');
  skip_caption();
  read_echoed(kGridUnit, kList, tag, list.all());
}

// A list of pairs (k, 1), (k, 2), one pair per record.
void read_pair_list(Grid2<int>& pairs) {
  static const Layout kPairs(recordio::input_layouts::grid_run_pairs);
  std::string tag(2, ' ');
  skip_caption();
  recordio::ValueList values;
  values.add(tag);
  for (int k = pairs.lo1(); k <= pairs.hi1(); ++k) {
    values.add(pairs(k, 1));
    values.add(pairs(k, 2));
  }
  recordio::read(kGridUnit, kPairs, values);
  recordio::OutputList echo;
  echo.add(tag);
  for (int k = pairs.lo1(); k <= pairs.hi1(); ++k) {
    echo.add(pairs(k, 1));
    echo.add(pairs(k, 2));
  }
  recordio::write(kCheckUnit, kPairs, echo);
}

// One record per grid row J = 1 .. nrows, I = 1 .. ncols. The row layouts repeat their field
// 2500 times, or ncols times for a wider grid, so that a row is always one record.
void read_rows(Grid2<double>& grid, const RunControl& rc, const Layout& layout,
               const Layout* echo) {
  std::string tag(2, ' ');
  for (int J = 1; J <= rc.nrows; ++J) {
    recordio::read(kGridUnit, layout, tag, grid.row(J, 1, rc.ncols));
    if (echo != nullptr) recordio::write(kCheckUnit, *echo, tag, grid.row(J, 1, rc.ncols));
  }
}

// x and y of cell centres from the corner and the cell sides, over I = i1 .. i2, J = j1 .. j2.
void compute_centres(ModelArrays& a, const RunControl& rc, int i1, int i2, int j1, int j2) {
  for (int J = j1; J <= j2; ++J) {
    for (int I = i1; I <= i2; ++I) {
      a.x(I, J) = rc.xllcorner + (I - 1) * rc.cell_dx + 0.5 * rc.cell_dx;
      a.y(I, J) = rc.yllcorner + (J - 1) * rc.cell_dy + 0.5 * rc.cell_dy;
    }
  }
}

// The coordinate and elevation block as written by the grid pre-processor.
void read_coordinates_and_elevations(ModelArrays& a, const RunControl& rc) {
  const Layout kCoordinate = recordio::row_layout("(A2, {}F8.0)", rc.ncols);
  const Layout kCoordinateEcho = recordio::row_layout("(A2, {}F16.1)", rc.ncols);
  const Layout kElevation = recordio::row_layout("(A2, {}F8.1)", rc.ncols);
  // The no-data code of the terrain raster becomes ground level 0.
  constexpr double kNoElevation = -9999.0;
  skip_caption();
  read_rows(a.x, rc, kCoordinate, &kCoordinateEcho);
  read_rows(a.y, rc, kCoordinate, &kCoordinateEcho);
  std::string tag(2, ' ');
  for (int J = 1; J <= rc.nrows; ++J) {
    recordio::read(kGridUnit, kElevation, tag, a.Z.row(J, 1, rc.ncols));
    for (int I = 1; I <= rc.ncols; ++I) {
      if (a.Z(I, J) == kNoElevation) a.Z(I, J) = 0.0;
    }
  }
}

// Elevations only, ten per record; the centres follow from the corner.
void read_elevation_groups(ModelArrays& a, const RunControl& rc) {
  static const Layout kElevation("(A2, (T3, F6.2, 9F8.2))");
  skip_caption();
  read_rows(a.Z, rc, kElevation, &kElevation);
  compute_centres(a, rc, 1, rc.ncols, 1, rc.nrows);
}

void read_roughness(ModelArrays& a, const RunControl& rc) {
  const Layout kRoughness = recordio::row_layout("(A2, {}F8.4)", rc.ncols);
  if (rc.roughness_switch == 0) {
    for (int J = 1; J <= rc.nrows; ++J) {
      for (int I = 1; I <= rc.ncols; ++I) a.xman(I, J) = rc.default_xman;
    }
    return;
  }
  skip_caption();
  read_rows(a.xman, rc, kRoughness, &kRoughness);
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      if (a.xman(I, J) <= 0.0) a.xman(I, J) = rc.default_xman;
    }
  }
}

// Cover fractions outside [0, 1) mean open ground; the rows are echoed as corrected.
void read_cover(ModelArrays& a, const RunControl& rc) {
  const Layout kCover = recordio::row_layout("(A2, {}F8.2)", rc.ncols);
  skip_caption();
  std::vector<std::string> tags(static_cast<std::size_t>(rc.nrows), std::string(2, ' '));
  for (int J = 1; J <= rc.nrows; ++J) {
    recordio::read(kGridUnit, kCover, tags[J - 1], a.cover.row(J, 1, rc.ncols));
  }
  for (int J = 1; J <= rc.nrows; ++J) {
    for (int I = 1; I <= rc.ncols; ++I) {
      double& c = a.cover(I, J);
      if (rc.cover_fraction_switch == 0 || c < 0.0 || c >= 1.0) c = 0.0;
    }
  }
  for (int J = 1; J <= rc.nrows; ++J) {
    recordio::write(kCheckUnit, kCover, tags[J - 1], a.cover.row(J, 1, rc.ncols));
  }
}

[[noreturn]] void refuse_run_entry(const std::string& entry, int value, int lo, int hi,
                                   const char* range) {
  throw recordio::FatalError("grid file " + recordio::unit_place(kGridUnit) + ": " + entry +
                             " lies outside the " + range + " " + std::to_string(lo) + " .. " +
                             std::to_string(hi) + ", got " +
                             recordio::quote_input(std::to_string(value)));
}

void check_list(const char* name, const Array1<int>& list, int lo, int hi, const char* range) {
  for (int k = list.lo(); k <= list.hi(); ++k) {
    if (list(k) < lo || list(k) > hi) {
      refuse_run_entry(std::string(name) + "(" + std::to_string(k) + ")", list(k), lo, hi, range);
    }
  }
}

void check_pairs(const char* name, const Grid2<int>& pairs, int column, int lo, int hi,
                 const char* range) {
  for (int k = pairs.lo1(); k <= pairs.hi1(); ++k) {
    if (pairs(k, column) < lo || pairs(k, column) > hi) {
      refuse_run_entry(std::string(name) + "(" + std::to_string(k) + "," +
                           std::to_string(column) + ")",
                       pairs(k, column), lo, hi, range);
    }
  }
}

// Doubled indices name faces only with the right parity: the rows and columns of cells are
// even, the faces between cells odd. Any other entry would put a velocity where no face lies.
[[noreturn]] void refuse_parity(const std::string& entry, int value, const char* parity) {
  throw recordio::FatalError("grid file " + recordio::unit_place(kGridUnit) + ": " + entry +
                             " must be " + parity + " to name a face, got " +
                             recordio::quote_input(std::to_string(value)));
}

void check_list_parity(const char* name, const Array1<int>& list, int parity) {
  for (int k = list.lo(); k <= list.hi(); ++k) {
    if ((list(k) & 1) != parity) {
      refuse_parity(std::string(name) + "(" + std::to_string(k) + ")", list(k),
                    parity != 0 ? "odd" : "even");
    }
  }
}

void check_pairs_parity(const char* name, const Grid2<int>& pairs, int parity) {
  for (int k = pairs.lo1(); k <= pairs.hi1(); ++k) {
    for (int column = 1; column <= 2; ++column) {
      if ((pairs(k, column) & 1) != parity) {
        refuse_parity(std::string(name) + "(" + std::to_string(k) + "," +
                          std::to_string(column) + ")",
                      pairs(k, column), parity != 0 ? "odd" : "even");
      }
    }
  }
}

}  // namespace

void check_run_lists(const Model& model) {
  const RunControl& rc = model.rc;
  const ModelArrays& a = model.a;
  const int nc = rc.ncols;
  const int nr = rc.nrows;
  check_list("NDX", a.NDX, 1, nr, "rows");
  check_pairs("NDXX", a.NDXX, 1, 1, nc, "columns");
  check_pairs("NDXX", a.NDXX, 2, 1, nc, "columns");
  check_list("NDY", a.NDY, 1, nc, "columns");
  check_pairs("NDYY", a.NDYY, 1, 1, nr, "rows");
  check_pairs("NDYY", a.NDYY, 2, 1, nr, "rows");
  // Doubled indices: the first interior face of a run is 2*first+1, the last 2*last-1.
  check_list("NUY", a.NUY, 2, 2 * nr, "doubled rows");
  check_pairs("NUYY", a.NUYY, 1, 3, 2 * nc + 1, "doubled columns");
  check_pairs("NUYY", a.NUYY, 2, 1, 2 * nc - 1, "doubled columns");
  check_list("NVX", a.NVX, 2, 2 * nc, "doubled columns");
  check_pairs("NVXX", a.NVXX, 1, 3, 2 * nr + 1, "doubled rows");
  check_pairs("NVXX", a.NVXX, 2, 1, 2 * nr - 1, "doubled rows");
  check_list_parity("NUY", a.NUY, 0);
  check_pairs_parity("NUYY", a.NUYY, 1);
  check_list_parity("NVX", a.NVX, 0);
  check_pairs_parity("NVXX", a.NVXX, 1);
}

void read_grid_file(Model& model) {
  static const Layout kCorner(recordio::input_layouts::grid_corner);
  RunControl& rc = model.rc;
  ModelArrays& a = model.a;
  std::string tag(2, ' ');

  read_echoed(kGridUnit, kCorner, tag, rc.xllcorner, rc.yllcorner);
  read_run_list(a.NDX);
  read_run_list(a.NDY);
  read_run_list(a.NVX);
  read_run_list(a.NUY);
  read_pair_list(a.NDXX);
  read_pair_list(a.NDYY);
  read_pair_list(a.NVXX);
  read_pair_list(a.NUYY);
  check_run_lists(model);

  switch (rc.grid_variant) {
    case 0:
      read_coordinates_and_elevations(a, rc);
      break;
    case 1:
      // No coordinate or elevation block: flat ground, centres over the whole array.
      compute_centres(a, rc, 0, rc.ncols + 2, 0, rc.nrows + 2);
      a.Z.fill(0.0);
      break;
    default:
      read_elevation_groups(a, rc);
      break;
  }
  read_roughness(a, rc);
  read_cover(a, rc);
  recordio::close(kGridUnit);
}

}  // namespace sheetflow
