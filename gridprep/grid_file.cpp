// Grid file records: fixed texts, tagged header records, tagged run lists with their
// continuation records, and one tagged record per grid row.
#include "gridprep/grid_file.h"

#include <string>
#include <vector>

#include "gridprep/files.h"
#include "recordio/fields.h"
#include "recordio/input_layouts.h"
#include "recordio/recordio.h"
#include "recordio/row_layout.h"

namespace gridprep {
namespace {

constexpr int kUnit = kGridFileUnit;

// The text-record layouts, one per width, parsed once.
struct TextLayouts {
  recordio::Layout a15{"(A15)"};
  recordio::Layout a16{"(A16)"};
  recordio::Layout a20{"(A20)"};
  recordio::Layout a21{"(A21)"};
  recordio::Layout a22{"(A22)"};
  recordio::Layout a25{"(A25)"};
  recordio::Layout a32{"(A32)"};
  recordio::Layout a40{"(A40)"};
};

const TextLayouts& text_layouts() {
  static const TextLayouts layouts;
  return layouts;
}

void write_text(recordio::Layout TextLayouts::*layout, const char* text) {
  recordio::write(kUnit, text_layouts().*layout, text);
}

// A line of 50 asterisks: the first 30 of a 32-asterisk text, then a 20-asterisk text.
void write_separator() {
  static const recordio::Layout kSeparator("(A30, A20)");
  recordio::write(kUnit, kSeparator, "********************************",
                  "********************");
}

// A tagged list of run values, ten to a record.
void write_list(const char* tag, const recordio::Array1<int>& list, int count) {
  static const recordio::Layout kList(recordio::input_layouts::grid_run_list);
  recordio::write(kUnit, kList, tag, list.slice(1, count));
}

// A tagged list of pairs (k, 1), (k, 2), one pair to a record.
void write_pairs(const char* tag, const recordio::Grid2<int>& pairs, int count) {
  static const recordio::Layout kPairs(recordio::input_layouts::grid_run_pairs);
  std::vector<int> values;
  values.reserve(2 * static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) {
    values.push_back(pairs(k, 1));
    values.push_back(pairs(k, 2));
  }
  recordio::write(kUnit, kPairs, tag, values);
}

// One tagged record per row, j = 1 (south) to nrows. The row layouts repeat their field 2500
// times, or ncols times for a wider grid: a row is always one record, as the simulator
// reads it.
void write_rows(const recordio::Layout& layout, const char* tag,
                const recordio::Grid2<float>& field, const RasterHeader& h) {
  for (int j = 1; j <= h.nrows; ++j) recordio::write(kUnit, layout, tag, field.row(j, 1, h.ncols));
}

void write_header_records(const RasterHeader& h, const RunLists& runs) {
  static const recordio::Layout kSize("(A2, I6, I8)");
  static const recordio::Layout kCell("(A2, F6.1, I8)");
  static const recordio::Layout kCounts("(A2, I6, 9I8)");
  static const recordio::Layout kHalfTitles("(A24, A24)");
  static const recordio::Layout kCorner("(A2, F14.2, F16.2)");
  write_text(&TextLayouts::a21, "file name:masr080.2-d");
  write_text(&TextLayouts::a15, "time(year):2000");
  write_text(&TextLayouts::a25, "local:someprice in taiwan");
  write_text(&TextLayouts::a16, "   ncols   nrows");
  recordio::write(kUnit, kSize, "NA", h.ncols, h.nrows);
  write_text(&TextLayouts::a21, "cellsize,NODATA_value");
  recordio::write(kUnit, kCell, "NB", h.cellsize, h.NODATA_value);
  recordio::write(kUnit, kHalfTitles, "      NV      NU     NV1", "     NV2     NU1     NU2");
  recordio::write(kUnit, kCounts, "AD", runs.NV, runs.NU, runs.NV1, runs.NV2, runs.NU1,
                  runs.NU2);
  write_text(&TextLayouts::a16, "    NDX1    NDY1");
  recordio::write(kUnit, kCounts, "JR", runs.NDX1, runs.NDY1);
  write_text(&TextLayouts::a32, "       xllcorner       yllcorner");
  recordio::write(kUnit, kCorner, "NC", h.xllcorner, h.yllcorner);
}

void write_run_lists(const RunLists& runs) {
  write_separator();
  write_text(&TextLayouts::a22, "***     for  NDX(NDX1)");
  write_list("AO", runs.NDX, runs.NDX1);
  write_separator();
  write_text(&TextLayouts::a22, "***     for  NDY(NDY1)");
  write_list("AP", runs.NDY, runs.NDY1);
  write_separator();
  write_text(&TextLayouts::a20, "***     for  NVX(NV)");
  write_list("AQ", runs.NVX, runs.NV);
  write_separator();
  write_text(&TextLayouts::a20, "***     for  NUY(NU)");
  write_list("AR", runs.NUY, runs.NU);
  write_separator();
  write_text(&TextLayouts::a32, "***     for  NDXX(I,1) NDXX(I,2)");
  write_pairs("AS", runs.NDXX, runs.NDX1);
  write_separator();
  write_text(&TextLayouts::a32, "***     for  NDYY(I,1) NDYY(I,2)");
  write_pairs("AT", runs.NDYY, runs.NDY1);
  write_separator();
  write_text(&TextLayouts::a40, "***     for  NVXX(I,1) NVXX(I,2), I=1,NV");
  write_pairs("AU", runs.NVXX, runs.NV);
  write_separator();
  write_text(&TextLayouts::a40, "***     for  NUYY(I,1) NUYY(I,2), I=1,NU");
  write_pairs("AV", runs.NUYY, runs.NU);
}

}  // namespace

std::string elevation_misfit(float z) {
  return recordio::fits_fixed(8, 1, z) ? std::string() : recordio::fixed_range(8, 1);
}

std::string coordinate_misfit(double centre) {
  return recordio::fits_fixed(8, 0, centre) ? std::string() : recordio::fixed_range(8, 0);
}

std::string cellsize_misfit(float cellsize) {
  return recordio::fits_fixed(6, 1, cellsize) ? std::string() : recordio::fixed_range(6, 1);
}

std::string nodata_misfit(int nodata) {
  // The no-data code is written in I8 and I7, and in F8.1 as the elevation of empty cells.
  if (recordio::fits_integer(7, nodata) && recordio::fits_fixed(8, 1, nodata)) return {};
  return "-99999 to 999999";
}

void write_grid_file_head(const ModelGrid& grid, const RunLists& runs) {
  const int ncols = grid.header.ncols;
  const recordio::Layout kCoordinateRow = recordio::row_layout("(A2, {}F8.0)", ncols);
  const recordio::Layout kElevationRow = recordio::row_layout("(A2, {}F8.1)", ncols);
  write_header_records(grid.header, runs);
  write_run_lists(runs);
  write_text(&TextLayouts::a40, " input x , y , z data");
  write_text(&TextLayouts::a40, " --------------------");
  write_rows(kCoordinateRow, "ND", grid.x, grid.header);
  write_rows(kCoordinateRow, "NE", grid.y, grid.header);
  write_rows(kElevationRow, "NF", grid.Z, grid.header);
}

void write_grid_file_tail(const ModelGrid& grid, const recordio::Grid2<float>& roughness) {
  const int ncols = grid.header.ncols;
  const recordio::Layout kRoughnessRow = recordio::row_layout("(A2, {}F8.4)", ncols);
  const recordio::Layout kCoverRow = recordio::row_layout("(A2, {}F8.2)", ncols);
  write_text(&TextLayouts::a40, "***     for  xman(i,j),i=1,ncols        ");
  write_separator();
  write_rows(kRoughnessRow, "NM", roughness, grid.header);
  // The heading text is 41 characters long; A40 writes its first 40.
  write_text(&TextLayouts::a40, "***     for  cover(i,j),i=1,ncols        ");
  write_separator();
  write_rows(kCoverRow, "NC", grid.cover, grid.header);
}

}  // namespace gridprep
