// Whole runs on copies of acceptance inputs that must stop with one clear line: a run that
// blows up, a missing inner-boundary or dike file (never created), and names in the file
// list that would make an output overwrite an input or another output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console_capture.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "sheetflow/run/entry.h"
#include "test_files.h"

namespace sheetflow {
namespace {

namespace fs = std::filesystem;
using flood_test::read_file;
using flood_test::write_file;

const fs::path kCases = fs::path(FLOOD_SOURCE_DIR) / "tests" / "acceptance";

void copy_case(const std::string& name) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kCases / name / "input")) {
    fs::copy_file(entry.path(), entry.path().filename());
  }
}

// Runs the simulation in the current directory; the FatalError message it ends with, or ""
// when it finishes.
std::string run_message() {
  flood_test::ConsoleCapture console;
  std::string message;
  try {
    run_sheetflow();
  } catch (const recordio::FatalError& error) {
    message = error.what();
  }
  recordio::close_all();
  return message;
}

TEST(RunRefusals, ABlownUpRunStopsAtTheFirstNonFiniteDepth) {
  flood_test::ScratchDir scratch;
  copy_case("sheetflow-mend-unstable");
  EXPECT_EQ(run_message(),
            "the run became unstable at step 8: the depth of cell (7, 31) is not finite; "
            "shorten the time step");
  // The files written before the step stay; the step's station record is not written.
  EXPECT_EQ(flood_test::read_text("stat1.out"),
            read_file(kCases / "sheetflow-mend-unstable" / "expected" / "stat1.out"));
}

TEST(RunRefusals, MissingInnerBoundaryOrDikeFileIsNamedAndNotCreated) {
  struct Case {
    const char* name;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"inner-boundary file", "inner.dat", "cannot open \"inner.dat\" on unit 34: no such file"},
      {"dike file", "dikes.dat", "cannot open \"dikes.dat\" on unit 24: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flood_test::ScratchDir scratch;
    copy_case("sheetflow-focus-rain-closed");
    fs::remove(c.file);
    EXPECT_EQ(run_message(), c.message);
    EXPECT_FALSE(fs::exists(c.file));
  }
}

// files.lst of the case: control.dat grid.dat inner.dat dikes.dat rain.dat, then the
// snapshots snap1.out snap2.out and the station output station1.out.
TEST(RunRefusals, OutputsMayNotOverwriteInputsOrEachOther) {
  struct Case {
    const char* name;
    const char* list;
    const char* message;
    bool outputs_opened;
  };
  const Case cases[] = {
      {"a snapshot named as the rain file",
       "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\nrain.dat\nsnap2.out\nstation1.out\n",
       "snapshot 1 \"rain.dat\" is the same file as the input file \"rain.dat\" on unit 1", true},
      {"a station output named as a snapshot",
       "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\nsnap1.out\nsnap2.out\n./snap1.out\n",
       "station output 1 \"./snap1.out\" is the same file as snapshot 1 \"snap1.out\"", true},
      {"a snapshot named as a fixed output",
       "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\nsnap1.out\nFOR080.DAT\nstation1."
       "out\n",
       "snapshot 2 \"FOR080.DAT\" is the same file as the output file \"FOR080.DAT\" on unit 80",
       true},
      {"an input named as a fixed output",
       "control.dat\nFOR080.DAT\ninner.dat\ndikes.dat\nrain.dat\nsnap1.out\nsnap2.out\nstation1."
       "out\n",
       "the output \"FOR080.DAT\" is the same file as the grid file \"FOR080.DAT\"", false},
      {"the file list named as the check file", nullptr,
       "the output \"2dcheck.out\" is the same file as the file list \"2dcheck.out\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flood_test::ScratchDir scratch;
    copy_case("sheetflow-focus-rain-closed");
    fs::copy_file("grid.dat", "FOR080.DAT");
    if (c.list != nullptr) {
      write_file("files.lst", c.list);
    } else {
      fs::copy_file("files.lst", "2dcheck.out");
      write_file("2-d.dat", "2dcheck.out\n");
    }
    const std::string list = read_file(c.list != nullptr ? "files.lst" : "2dcheck.out");
    const std::string rain = read_file("rain.dat");
    const std::string grid = read_file("grid.dat");
    EXPECT_EQ(run_message(), c.message);
    EXPECT_EQ(read_file("rain.dat"), rain);
    EXPECT_EQ(read_file("FOR080.DAT"), grid);
    // Refused before any output is opened: no check file was started, and a file list
    // named as the check file keeps its names.
    if (c.list == nullptr) {
      EXPECT_EQ(read_file("2dcheck.out"), list);
    } else {
      EXPECT_EQ(read_file("files.lst"), list);
      EXPECT_EQ(fs::exists("2dcheck.out"), c.outputs_opened);
    }
  }
}

}  // namespace
}  // namespace sheetflow
