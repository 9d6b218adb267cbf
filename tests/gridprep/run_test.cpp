// Whole runs of gridprep in a scratch folder: DTM rows over several lines and damaged DTMs,
// the console dialogue, the coarse grid in the outputs and refused inputs and names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console_capture.h"
#include "gridprep/gridprep.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using flood_test::read_file;
using flood_test::ScratchDir;
using flood_test::write_file;

// The position of a name gives its role: DTM, elevation raster, grid file, point list, parameter
// file, roughness raster, cover raster, column index raster, row index raster. The cell number
// raster simulated.grd has no line here because its name is fixed. The names carry no folder, so
// they refer to the current one.
const char* const kControlFile =
    "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
    "colidx.asc\nrowidx.asc\n";

// The header takes records 1 to 6, so the first terrain row is record 7. The record numbers in the
// expected messages below rest on this. The 20 m cell size is also the value that the console
// prompt offers.
std::string raster_header(int ncols, int nrows, const std::string& nodata = "-9999") {
  return "ncols         " + std::to_string(ncols) + "\nnrows         " + std::to_string(nrows) +
         "\nxllcorner     1000.0\nyllcorner     2000.0\ncellsize      20.0\n"
         "NODATA_value  " + nodata + "\n";
}

// One class from 0.5 m (roughness 0.02); `areas` is the text of the two area lists.
std::string parameter_file(const std::string& nclass = "     1",
                           const std::string& areas = "roughness\nNR     0\ncover\nNV     0\n") {
  // The class count is joined directly to "NC", so `nclass` has to bring its own leading blanks.
  // The count stands in record 2, the record that the capacity messages name.
  return "title\nNC" + nclass + "\nZC  0.50   0.020\n" + areas;
}

// Writes the control file, `dtm` and `param`, runs gridprep with `reply` on the console
// and returns the console output with the CR of each line end removed.
std::string run(const std::string& dtm, const std::string& param, const std::string& reply) {
  // These three files go to the current folder, so the caller needs a live ScratchDir before
  // calling this.
  write_file("gridprep.dat", kControlFile);
  write_file("dtm.asc", dtm);
  write_file("param.dat", param);
  // The reply has to be in place before gridprep starts, since the cell size is asked for during
  // the run.
  flood_test::ConsoleCapture console(reply);
  gridprep::run_gridprep();
  // Reached only when the run succeeds; a FatalError passes through to the caller and the console
  // text is not returned.
  return console.text();
}

// Data records of a raster file (after the six header lines), line ends removed.
std::string raster_rows(const std::string& name) {
  std::string text = read_file(name);
  std::string rows;
  std::size_t pos = 0;
  for (int line = 0; pos < text.size(); ++line) {
    const std::size_t end = text.find('\n', pos);
    std::string record = text.substr(pos, end - pos);
    // The outputs end their lines with CR LF. Splitting at LF leaves the CR on the record, where
    // it would spoil the comparisons.
    if (!record.empty() && record.back() == '\r') record.pop_back();
    if (line >= 6) rows += record + "|";
    pos = end + 1;
  }
  return rows;
}

// Row 2 is spread over "4.0" and "5.0 6.0", with a tab, repeated blanks and a trailing blank. It
// is accepted because the third value is also the last on its line: 1 + 2 = 3. In the damaged case
// "4 5" followed by "7 8 9" the count goes from 2 to 5 and passes ncols, so that row is refused.
TEST(Run, ADtmRowMayRunOverSeveralLinesThatEndWithIt) {
  ScratchDir scratch;
  run(raster_header(3, 3) + "1.0 2.0 3.0\n4.0\n\t5.0   6.0 \n7.0 8.0 9.0\n", parameter_file(),
      "20.0\n");
  EXPECT_EQ(raster_rows("elev.asc"),
            "     1.0     2.0     3.0|"
            "     4.0     5.0     6.0|"
            "     7.0     8.0     9.0|");
  // Cell numbers start in the southern row and run east, while a raster file lists the northern
  // row first. The top row of three therefore holds 7 8 9 and the bottom one 1 2 3.
  EXPECT_EQ(raster_rows("simulated.grd"),
            "      7      8      9|      4      5      6|      1      2      3|");
}

// A DTM that ends early or holds a value that is not a number used to leave terrain at
// 0.0 m without a word; now the run ends naming the file, the record, the raster row
// (counted from the northern row) and the value, and no output receives anything.
TEST(Run, DamagedDtmEndsTheRunNamingFileRowAndValue) {
  struct Case {
    const char* name;
    std::string rows;
    std::string message;
  };
  // With one line per row, the record is the raster row plus the six header lines: row 2 is record
  // 8 and row 4 is record 10. The header announces 3 columns and 4 rows, so the case with three
  // complete rows fails on asking for record 10. Messages are compared in full, including the
  // carriage return shown as \r.
  const Case cases[] = {
      {"a value that is not a number", "1.0 2.0 3.0\n4.0 x 6.0\n7.0 8.0 9.0\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): expected a real number, got \"x\""},
      {"a value with a carriage return inside", "1.0 2.0 3.0\n4.0 5\r0 6.0\n7 8 9\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): expected a real number, got \"5\\r0\""},
      {"the last row missing", "1.0 2.0 3.0\n4.0 5.0 6.0\n7.0 8.0 9.0\n",
       "end of file on unit 23 (dtm.asc) reading record 10 (raster row 4 of 4)"},
      {"a row cut short at the end", "1 2 3\n4 5 6\n7 8 9\n1 2\n",
       "dtm.asc (unit 23) record 10 (raster row 4 of 4): the row holds 2 values where ncols is 3, "
       "and the file ends after it"},
      {"a row one value short, named itself", "1 2 3\n4 5\n7 8 9\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): the row holds 2 values where ncols is 3"},
      {"a row one value too many", "1 2 3\n4 5 6 7\n7 8 9\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): the row holds 4 values where ncols is 3"},
      {"a remark after the last value", "1 2 3\n4 5 6\n7 8 9 remark\n1 2 3\n",
       "dtm.asc (unit 23) record 9 (raster row 3 of 4): the row holds 4 values where ncols is 3"},
      {"a decimal comma", "1 2 3\n4 12,48 6\n7 8 9\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): \"12,48\" has a decimal comma: the "
       "decimal separator is a point"},
      {"comma separators", "1 2 3\n4, 5, 6\n7 8 9\n1 2 3\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 4): \"4,\" holds a comma: the values of a "
       "row are separated by blanks"},
      {"no row at all", "",
       "end of file on unit 23 (dtm.asc) reading record 7 (raster row 1 of 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    try {
      run(raster_header(3, 4) + c.rows, parameter_file(), "20.0\n");
      // ADD_FAILURE does not leave the test, so the outputs are still checked and the remaining
      // cases still run.
      ADD_FAILURE() << "the damaged DTM was accepted";
    } catch (const recordio::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The error leaves the run early, so units may still be open. They are closed before the
    // outputs are read, so that text still held in a buffer would show up, and before the next
    // case starts.
    recordio::close_all();
    for (const char* output : {"elev.asc", "grid.dat", "points.txt", "rough.asc", "cover.asc",
                               "colidx.asc", "rowidx.asc", "simulated.grd"}) {
      // This looks at the contents only: an output that was created but left empty passes too.
      EXPECT_EQ(read_file(output), "") << output;
    }
  }
}

// A name in gridprep.dat repeated or shifted onto an input: the run stops before any file
// is opened, naming both roles, and the input keeps its contents.
TEST(Run, OutputNamesMayNotBeInputsOrEachOther) {
  struct Case {
    const char* name;
    std::string control;
    std::string message;
  };
  // Each message names the refused output first and then the file it collides with. The
  // "./rough.asc" case shows that names are compared as files and not as text, even though neither
  // file has been written yet. The simulated.grd case shows that the fixed name takes part in the
  // check although the control file does not assign it that role.
  const Case cases[] = {
      {"elevation raster named as the DTM",
       "dtm.asc\ndtm.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
       "colidx.asc\nrowidx.asc\n",
       "the elevation raster \"dtm.asc\" is the same file as the DTM \"dtm.asc\""},
      {"names shifted by one line onto the parameter file",
       "dtm.asc\nelev.asc\ngrid.dat\nparam.dat\nparam.dat\nrough.asc\ncover.asc\n"
       "colidx.asc\nrowidx.asc\n",
       "the point list \"param.dat\" is the same file as the parameter file \"param.dat\""},
      {"a repeated output name, another spelling",
       "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\n./rough.asc\n"
       "colidx.asc\nrowidx.asc\n",
       "the cover raster \"./rough.asc\" is the same file as the roughness raster "
       "\"rough.asc\""},
      {"the fixed cell number raster",
       "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
       "colidx.asc\nsimulated.grd\n",
       "the cell number raster \"simulated.grd\" is the same file as the row index raster "
       "\"simulated.grd\""},
      {"the control file itself",
       "dtm.asc\ngridprep.dat\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
       "colidx.asc\nrowidx.asc\n",
       "the elevation raster \"gridprep.dat\" is the same file as the control file "
       "\"gridprep.dat\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const std::string dtm = raster_header(2, 2) + "1 2\n3 4\n";
    // The helper `run` would write the standard control file over the clashing one, so this test
    // sets up its inputs and console itself.
    write_file("gridprep.dat", c.control);
    write_file("dtm.asc", dtm);
    write_file("param.dat", parameter_file());
    flood_test::ConsoleCapture console("20.0\n");
    try {
      gridprep::run_gridprep();
      ADD_FAILURE() << "the clashing names were accepted";
    } catch (const recordio::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    recordio::close_all();
    EXPECT_EQ(read_file("dtm.asc"), dtm);
    EXPECT_EQ(read_file("param.dat"), parameter_file());
    EXPECT_EQ(read_file("gridprep.dat"), c.control);
    // grid.dat is a valid, unshared name in each case, so its absence shows that the run stopped
    // before creating outputs.
    EXPECT_FALSE(std::filesystem::exists("grid.dat"));
  }
}

TEST(Run, ConsoleShowsAreasThePromptAndTheFactorBeforeItsFallBack) {
  ScratchDir scratch;
  // The ones mark the north-west and south-east cells. The same raster serves both roughness areas
  // and the cover area, so all three values fall on these two cells.
  write_file("area.asc", raster_header(2, 2) + "1 0\n0 1\n");
  const std::string areas =
      "roughness\nNR     2\narea.asc\nRM  0.03\narea.asc\nRM  0.05\n"
      "cover\nNV     1\narea.asc\nRC  0.25\n";
  // 40 without a point is 0.40: 0.40 / 20 gives n = 0, shown as such; the DTM grid is used.
  const std::string console =
      run(raster_header(2, 2) + "1 2\n3 4\n", parameter_file("     1", areas), "40\n");
  // The console text is compared byte by byte. The literal is split before "B" because B is a
  // hexadecimal digit and would otherwise be read as part of the \xa5 escape.
  const std::string want_start =
      "rman=          0.0300\nrman=          0.0500\nrcov=          0.2500\n"
      " \xbf\xe9\xa5X\xc0\xc9\xa6W\xac\xb0\xa1G" "elev.asc            \n"
      " PLEASE \xbf\xe9\xa4J\xba\xf4\xae\xe6\xa4j\xa4p(\xb9w\xb3] 20.00)"
      "\xbb\xdd\xa4\xf1\xa5L\xa4j\xa5" "B\xaf\xe0\xbe\xe3\xb0\xa3\xa4\xa7(\xb9\xea\xbc\xc6):";
  // ASSERT stops the test here when the output is too short; the substr from want_start.size()
  // below would otherwise throw std::out_of_range.
  ASSERT_GE(console.size(), want_start.size());
  EXPECT_EQ(console.substr(0, want_start.size()), want_start);
  const std::string rest = console.substr(want_start.size());
  EXPECT_NE(rest.find("gridsize="), std::string::npos) << rest;
  // 0.40 has no exact 32-bit value; the nearest one prints as 0.400000006 with nine decimals.
  EXPECT_NE(rest.find("0.400000006"), std::string::npos) << rest;
  // Taking the text from "n=" to its end also checks that nothing is printed after the factor.
  EXPECT_EQ(rest.substr(rest.find("n=")), "n=           0\n");
  // The two marked cells differ from the class roughness 0.0200, which the other two keep. The
  // cover below follows the same diagonal and is 0 outside the area.
  EXPECT_EQ(raster_rows("rough.asc"), " 0.0380 0.0200| 0.0200 0.0380|");
  EXPECT_EQ(raster_rows("cover.asc"), "   0.25   0.00|   0.00   0.25|");
}

TEST(Run, CoarseGridSizesEveryOutput) {
  ScratchDir scratch;
  // The reply 40 over 20 m cells gives the factor 2, so 5 x 4 cells become 2 x 2. The fifth column
  // does not fill a block and is dropped, which is why no 9 appears in the expected rows. The
  // south-east block has a single valid cell, 5, and takes that value instead of becoming no-data.
  run(raster_header(5, 4) + "1 1 2 2 9\n1 1 2 2 9\n3 3 -9999 -9999 9\n3 3 -9999 5 9\n",
      parameter_file(), "40.00\n");
  const std::string grid = read_file("grid.dat");
  EXPECT_NE(grid.find("\r\nNA     2       2\r\n"), std::string::npos);
  EXPECT_NE(grid.find("\r\nNB  40.0   -9999\r\n"), std::string::npos);
  EXPECT_NE(grid.find("\r\nNC       1000.00         2000.00\r\n"), std::string::npos);
  // The grid file lists the southern row first, and the elevation raster below lists the same rows
  // from the north.
  EXPECT_NE(grid.find("\r\nNF     3.0     5.0\r\nNF     1.0     2.0\r\n"), std::string::npos);
  EXPECT_EQ(raster_rows("elev.asc"), "     1.0     2.0|     3.0     5.0|");
  EXPECT_NE(read_file("colidx.asc").find("cellsize      40.000000000000"), std::string::npos);
}

TEST(Run, RefusesInputsBeyondItsCapacities) {
  struct Case {
    const char* name;
    std::string dtm;
    std::string param;
    std::string message;
  };
  const std::string dtm = raster_header(2, 2) + "1 2\n3 4\n";
  // The messages are searched for as parts of the error text. The 1501-column terrain is a header
  // without rows: its size is refused at record 1, before a row is needed.
  const Case cases[] = {
      {"DTM wider than 1500 columns", raster_header(1501, 2), parameter_file(),
       "dtm.asc (unit 23) record 1: ncols 1501 is above the 1500"},
      {"area raster taller than 1500 rows", dtm,
       parameter_file("     1", "r\nNR     1\ntall.asc\nRM  0.03\nc\nNV     0\n"),
       "tall.asc (unit 93) record 2: nrows 1501 is above the 1500"},
      {"no elevation class", dtm, parameter_file("     0"),
       "param.dat (unit 63) record 2: elevation class count 0 is outside 1 .. 100"},
      {"too many elevation classes", dtm, parameter_file("   101"),
       "elevation class count 101 is outside 1 .. 100"},
      {"no valid cell", raster_header(2, 1) + "-9999 -9999\n", parameter_file(),
       "no valid cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    // Written for each case, though only the area case names it. The header alone is enough, since
    // the row count is refused at record 2.
    write_file("tall.asc", raster_header(1, 1501));
    try {
      run(c.dtm, c.param, "20.0\n");
      // FAIL returns from the whole test, so the cases after an accepted input are not run.
      FAIL() << "no error";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Run, RefusesTerrainValuesTheGridFileCannotHold) {
  // Each would be written as a field of asterisks in grid.dat or a raster gridprep writes.
  struct Case {
    const char* name;
    std::string dtm;
    std::string message;
  };
  std::string nodata_header = raster_header(2, 2);
  nodata_header.replace(nodata_header.find("-9999"), 5, "1000000");
  std::string cell_header = raster_header(2, 2);
  // The search finds the cell size, because "2000.0" in the line above does not contain "20.0".
  cell_header.replace(cell_header.find("20.0"), 4, "10000.0");
  std::string corner_header = raster_header(2, 2);
  // Half a cell is 10 m, so the first cell centre lies at 9999990 + 10 = 10000000, one above the
  // largest x that fits.
  corner_header.replace(corner_header.find("1000.0"), 6, "9999990.0");
  // Elevations are held as 32-bit values, so 999999999999 is reported as the nearest one,
  // 999999995904. The limits follow from fields of eight characters with one decimal: "-99999.9"
  // and "999999.9" just fit, while -100000 would need nine.
  const Case cases[] = {
      {"no-data code", nodata_header + "1 2\n3 4\n",
       "dtm.asc (unit 23) record 6: NODATA_value \"1000000\" is outside the -99999 to 999999 "
       "that the grid file and the index rasters holds"},
      {"cell size", cell_header + "1 2\n3 4\n",
       "dtm.asc (unit 23) record 5: cellsize \"10000\" is outside the -999.9 to 9999.9"},
      {"east edge", corner_header + "1 2\n3 4\n",
       "dtm.asc (unit 23) record 3: a cell centre at x = \"10000000\" is outside the -999999 "
       "to 9999999"},
      {"elevation", raster_header(2, 2) + "1 2\n3 999999999999\n",
       "dtm.asc (unit 23) record 8 (raster row 2 of 2, column 2): elevation \"999999995904\" is "
       "outside the -99999.9 to 999999.9 that the grid file and the elevation raster holds"},
      {"negative elevation", raster_header(2, 2) + "1 -100000\n3 4\n",
       "(raster row 1 of 2, column 2): elevation \"-100000\" is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    try {
      run(c.dtm, parameter_file(), "20.0\n");
      FAIL() << "no error";
    } catch (const recordio::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The no-data code itself is not an elevation, and the widest values that fit are taken.
  ScratchDir scratch;
  run(raster_header(2, 2) + "-9999 999999.9\n-99999.9 4\n", parameter_file(), "20.0\n");
  const std::string grid = read_file("grid.dat");
  // Values that fill their field leave no blank before them, so -9999.0 and 999999.9 stand
  // directly together. A reader of these records has to split them by column and not by blanks.
  EXPECT_NE(grid.find("\r\nNF-99999.9     4.0\r\nNF -9999.0999999.9\r\n"), std::string::npos)
      << grid;
}

TEST(Run, TerrainExportedByGdalGivesTheOutputsOfTheSameTerrainInThisLayout) {
  // GDAL writes the header values from column 14 and the 32-bit cells in full; both files
  // hold the same 7 x 6 terrain of 12 m cells at 250000.5, 2572000.
  const std::filesystem::path fixtures =
      std::filesystem::path(FLOOD_SOURCE_DIR) / "tests" / "gridprep" / "fixtures" / "gdal_aaigrid";
  // grid.dat has to stay first: the header checks below read it as written[k][0].
  const char* const outputs[] = {"grid.dat",   "points.txt", "elev.asc",     "rough.asc",
                                 "cover.asc",  "colidx.asc", "rowidx.asc",   "simulated.grd"};
  // The outputs are kept in memory because each scratch folder lasts for one pass of the loop, and
  // the comparison comes after both runs.
  std::vector<std::string> written[2];
  const char* const terrains[] = {"same_terrain.asc", "gdal_translate.asc"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(terrains[k]);
    ScratchDir scratch;
    // The reply equals the cell size, so the factor is 1 and the grid keeps its 7 x 6 cells.
    run(read_file((fixtures / terrains[k]).string()), parameter_file(), "12.0\n");
    for (const char* output : outputs) written[k].push_back(read_file(output));
    EXPECT_NE(written[k][0].find("\r\nNA     7       6\r\n"), std::string::npos);
    EXPECT_NE(written[k][0].find("\r\nNB  12.0   -9999\r\n"), std::string::npos);
    EXPECT_NE(written[k][0].find("\r\nNC     250000.50      2572000.00\r\n"), std::string::npos);
  }
  for (std::size_t m = 0; m < std::size(outputs); ++m) {
    // The files must agree in full, so a difference in how the two headers or cell values were
    // read shows up under the name of the output.
    EXPECT_EQ(written[0][m], written[1][m]) << outputs[m];
  }
  // The GeoTIFF it came from is named as such, with the command that converts it.
  ScratchDir scratch;
  try {
    run(read_file((fixtures / "gdal_translate.tif").string()), parameter_file(), "12.0\n");
    ADD_FAILURE() << "a GeoTIFF was read as a terrain";
  } catch (const recordio::FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "dtm.asc (unit 23) record 1: this is a GeoTIFF (TIFF) raster, not an ASCII raster: "
              "the suite reads Esri ASCII grids (a six-line text header, then the rows); convert "
              "it with gdal_translate -of AAIGrid in.tif out.asc");
  }
}

TEST(Run, MissingAreaRasterEndsTheRunNamingIt) {
  ScratchDir scratch;
  try {
    // Area rasters are read before the cell size is asked for, as the console order in the test
    // above shows, so the reply plays no part here.
    run(raster_header(1, 1) + "1\n",
        parameter_file("     1", "r\nNR     1\nnowhere.asc\nRM  0.03\nc\nNV     0\n"), "20\n");
    FAIL() << "no error";
  } catch (const recordio::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("nowhere.asc"), std::string::npos) << e.what();
  }
}

}  // namespace
