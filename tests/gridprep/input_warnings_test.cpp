// gridprep's warnings about doubtful inputs, each triggered by a small run in a scratch
// folder, and a run with nothing doubtful that stays silent.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "gridprep/gridprep.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using flood_test::ScratchDir;
using flood_test::write_file;

// The names the run reads from gridprep.dat, one per line. dtm.asc and param.dat must stay the
// names that warnings_of_run writes, and the expected warnings quote param.dat.
const char* const kControlFile =
    "dtm.asc\nelev.asc\ngrid.dat\npoints.txt\nparam.dat\nrough.asc\ncover.asc\n"
    "colidx.asc\nrowidx.asc\n";

// xll is text and goes into the header unchanged, so a case can shift the western corner alone.
// The cell size is fixed at 20, which is why the reply "20.0" leaves the terrain cells as they
// are.
std::string raster_header(int ncols, int nrows, const std::string& xll = "1000.0") {
  return "ncols         " + std::to_string(ncols) + "\nnrows         " + std::to_string(nrows) +
         "\nxllcorner     " + xll +
         "\nyllcorner     2000.0\ncellsize      20.0\n"
         "NODATA_value  -9999\n";
}

// A 3 x 3 terrain whose north row and east column are no-data.
const std::string kMarginDtm = raster_header(3, 3) + "-9999 -9999 -9999\n1 2 -9999\n3 4 -9999\n";

// Builds records 1 to 3; `areas` begins at record 4. class_roughness carries its own leading
// blanks: "  0.020" gives "ZC  0.50   0.020". The threshold 0.50 lies below every valid elevation
// used here (1 to 4), so those cells all fall in class 1.
std::string parameter_file(const std::string& class_roughness, const std::string& areas) {
  return "title\nNC     1\nZC  0.50 " + class_roughness + "\n" + areas;
}

const std::string kNoAreas = "roughness\nNR     0\ncover\nNV     0\n";

// Runs gridprep on the files given and returns its warnings, one per line.
std::string warnings_of_run(const std::string& dtm, const std::string& param,
                            const std::string& reply) {
  // The names are relative, so the caller must have created its ScratchDir first.
  write_file("gridprep.dat", kControlFile);
  write_file("dtm.asc", dtm);
  write_file("param.dat", param);
  // Holds the reply to the grid size question, so it must exist before the run starts.
  flood_test::ConsoleCapture console(reply);
  // Warnings outlive a run; without this, those of an earlier one would be counted here. If the
  // run throws, the second clear below is skipped and the warnings stay readable for the caller.
  recordio::clear_warnings();
  gridprep::run_gridprep({.large = false, .quiet = true});
  std::string text;
  for (const std::string& line : recordio::warnings_issued()) text += line + "\n";
  recordio::clear_warnings();
  return text;
}

// The whole text is compared, so an extra, missing or reordered warning fails the case as well.
TEST(GridprepWarnings, EachDoubtfulInputIsToldInOneLineNamingFileAndValue) {
  struct Case {
    const char* name;
    std::string dtm;
    std::string param;
    std::string reply;
    std::string expected;  // the whole warning text, "" for none
  };
  // These are records 4 to 6, so the "RM" line a case appends is record 7, the number its warning
  // must name.
  const std::string area_list_start = "roughness\nNR     1\narea.asc\n";
  // A reply of 30 over cells of 20 gives the integer factor 1, and 30 is not 1 x 20, hence the
  // first warning. In the full 2 x 2 terrain the edge cells are (2, 1), (1, 2) and (2, 2): three,
  // counted from the southern row. The other cases use kMarginDtm, whose no-data margin keeps the
  // edge warning out of their text.
  const Case cases[] = {
      {"nothing doubtful", kMarginDtm, parameter_file("  0.020", kNoAreas), "20.0\n", ""},
      {"grid size not a multiple of the cell", kMarginDtm, parameter_file("  0.020", kNoAreas),
       "30.0\n",
       "the grid size answered, \"30\", is not a whole multiple of the terrain cell size 20: the "
       "model grid keeps the terrain's 20 cells\n"},
      {"valid cells on the north and east edges", raster_header(2, 2) + "1 2\n3 4\n",
       parameter_file("  0.020", kNoAreas), "20.0\n",
       "3 valid cell(s) lie in the last column (I = 2) or last row (J = 2, the north edge) of "
       "the model grid, the first at I = 2, J = 1: the simulator's sweeps of one direction "
       "leave them out, so their depths are not meaningful; give the terrain a no-data margin "
       "on the north and east edges\n"},
      {"class roughness zero", kMarginDtm, parameter_file("  0.000", kNoAreas), "20.0\n",
       "elevation class 1 of \"param.dat\" record 3 has a Manning roughness of \"0\"; a "
       "roughness of zero or less is not a meaningful resistance to flow\n"},
      {"roughness area negative", kMarginDtm,
       parameter_file("  0.020", area_list_start + "RM -0.03\ncover\nNV     0\n"), "20.0\n",
       "roughness area \"area.asc\" of \"param.dat\" record 7 has a Manning roughness of "
       "\"-0.03\"; a roughness of zero or less is not a meaningful resistance to flow\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    // Written for every case, though only the negative roughness case names it.
    write_file("area.asc", raster_header(3, 3) + "0 0 0\n1 0 0\n0 0 0\n");
    EXPECT_EQ(warnings_of_run(c.dtm, c.param, c.reply), c.expected);
  }
}

TEST(GridprepWarnings, AreaRasterOffTheTerrainGridIsRefusedAndAShiftUnderHalfACellWarned) {
  // The terrain: 3 x 3 cells of 20 at 1000, 2000. Matched by number, an area cell lands on
  // the terrain cell of its number: refused once that is half a cell or more away.
  struct Case {
    const char* name;
    std::string area;
    std::string warning;  // "" for none
    std::string error;    // "" when the run goes on
  };
  const std::string rows = "0 0 0\n1 0 0\n0 0 0\n";
  const Case cases[] = {
      {"same size and corner", raster_header(3, 3) + rows, "", ""},
      {"other size", raster_header(2, 3) + "0 0\n1 0\n0 0\n", "",
       "area.asc (unit 93) record 1: the area raster has 2 x 3 cells, the terrain 3 x 3: an "
       "area raster must lie on the terrain's grid, cell for cell; resample it onto the "
       "terrain's extent and cell size (gdalwarp -te and -tr)"},
      {"corner half a cell away", raster_header(3, 3, "1010.0") + rows, "",
       "area.asc (unit 93) record 1: the area raster has its lower-left corner at 1010, 2000 "
       "and cellsize 20, the terrain at 1000, 2000 and 20: its cells would be moved by half a "
       "cell or more; resample it onto the terrain's grid (gdalwarp -te and -tr)"},
      {"corner a quarter cell away", raster_header(3, 3, "1005.0") + rows,
       "area raster \"area.asc\" has its lower-left corner at 1005, 2000 and cellsize 20, the "
       "terrain at 1000, 2000 and 20: its cells are matched to the terrain's by column and row "
       "number, less than half a cell away\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    write_file("area.asc", c.area);
    const std::string areas = "roughness\nNR     0\ncover\nNV     1\narea.asc\nRC  0.25\n";
    std::string warnings, error;
    try {
      warnings = warnings_of_run(kMarginDtm, parameter_file("  0.020", areas), "20.0\n");
    } catch (const recordio::FatalError& e) {
      error = e.what();
    }
    EXPECT_EQ(warnings, c.warning);
    EXPECT_EQ(error, c.error);
  }
  // A cell size that differs a little moves the far cells by the difference times the count.
  ScratchDir scratch;
  std::string area = raster_header(3, 3);
  area.replace(area.find("20.0"), 4, "24.0");
  write_file("area.asc", area + rows);
  const std::string areas = "roughness\nNR     0\ncover\nNV     1\narea.asc\nRC  0.25\n";
  EXPECT_THROW(warnings_of_run(kMarginDtm, parameter_file("  0.020", areas), "20.0\n"),
               recordio::FatalError);
  recordio::clear_warnings();
}

}  // namespace

namespace {

// A terrain with no columns has no edge cells to warn about: the run is refused for having
// no valid cell, and the edge check must not look at cells that do not exist.
TEST(GridprepWarnings, TerrainWithoutColumnsIsRefusedWithoutAnEdgeWarning) {
  ScratchDir scratch;
  recordio::clear_warnings();
  EXPECT_THROW(warnings_of_run(raster_header(0, 3), parameter_file("  0.020", kNoAreas), "20.0\n"),
               recordio::FatalError);
  // The throw left warnings_of_run before its final clear, so the list still holds what the
  // refused run issued. "last column" is wording from the edge warning.
  for (const std::string& line : recordio::warnings_issued()) {
    EXPECT_EQ(line.find("last column"), std::string::npos) << line;
  }
  recordio::clear_warnings();
}

}  // namespace
