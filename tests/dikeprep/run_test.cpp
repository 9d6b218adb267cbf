// The whole conversion on small input folders: break files compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console_capture.h"
#include "dikeprep/dikeprep.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace dikeprep {
namespace {

namespace fs = std::filesystem;
using flood_test::read_file;
using flood_test::ScratchDir;
using flood_test::write_file;

// Taken from the source folder, because the tests open their files by bare name in the current
// directory, which is then the scratch folder.
const fs::path kFixtures = fs::path(FLOOD_SOURCE_DIR) / "tests" / "dikeprep" / "fixtures";

// Copies the fixture's input folder into the scratch folder.
void copy_inputs(const fs::path& fixture, const ScratchDir& scratch) {
  // The input folder must be flat: directory_iterator does not descend, and copy_file throws on a
  // subfolder. It also throws when the target already exists, so a scratch folder takes the inputs
  // only once.
  for (const fs::directory_entry& entry : fs::directory_iterator(fixture / "input")) {
    fs::copy_file(entry.path(), scratch.path() / entry.path().filename());
  }
}

// Two breaks, eleven series values (one continuation record), a width that is an exact tie,
// free-form records with commas, r*v and exponents, a name followed by a remark past column
// 20, and an older, longer file under the name of the first break.
TEST(RunDikeprep, TwoBreaksMatchTheirReferenceFilesByteForByte) {
  const fs::path fixture = kFixtures / "two_breaks";
  ScratchDir scratch;
  copy_inputs(fixture, scratch);
  // Starts after the inputs are copied, so that the bytes checked below come from the run alone.
  flood_test::ConsoleCapture console;
  run_dikeprep();

  EXPECT_EQ(console.bytes(), "") << "dikeprep prints nothing";
  int compared = 0;
  // Walks the expected files, not the written ones: each reference file must have its twin in the
  // scratch folder, while a surplus output would pass unnoticed here.
  for (const fs::directory_entry& entry : fs::directory_iterator(fixture / "expected")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(name));
    // Compares whole files, so a tail left over from the older, longer file of the first break
    // would show as a difference.
    EXPECT_EQ(read_file(name), read_file(entry.path()));
    ++compared;
  }
  // Without the count, an empty expected folder would let the test pass with nothing compared.
  EXPECT_EQ(compared, 2);
}

// Each case starts from a complete set of inputs and takes one file away, so the error can only be
// about that file.
TEST(RunDikeprep, MissingInputFilesAreFatalAndNamed) {
  struct Case {
    const char* name;
    const char* missing;
  };
  const Case cases[] = {
      {"no dikeprep.txt", "dikeprep.txt"},
      {"no break control file", "control.txt"},
      {"no dike list file", "list.txt"},
      {"no descriptor table file", "table.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    copy_inputs(kFixtures / "two_breaks", scratch);
    fs::remove(c.missing);
    // Stays empty when the run throws nothing, and then the search for the file name fails, so a
    // run without an error is caught too.
    std::string message;
    try {
      run_dikeprep();
    } catch (const recordio::FatalError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(c.missing), std::string::npos) << message;
    // Checks the second break's file, since the inputs already hold an older file under the name
    // of the first.
    EXPECT_FALSE(fs::exists("brk_east.dat")) << "no break file is written after a failure";
  }
}

// Values that cannot be right and names that would overwrite an input or another break
// file: the run stops before any break file is written, with one line naming the place.
TEST(RunDikeprep, ImpossibleValuesAndClashingNamesAreRefused) {
  // Each case replaces one input file of the fixture and leaves the others as they are; the
  // message must match in full.
  struct Case {
    const char* name;
    const char* file;
    std::string contents;
    std::string message;
  };
  // The control file holds the width factor, two file names, then the series from record 4. A
  // 32-bit float ends near 3.4e38, so 1e39 and 3.0e38 times 5 faces overflow, while 99999 x 5 =
  // 499995 is finite but too wide. The first series value has six columns, and 10000.0 needs
  // seven; a later one has eight, and -100000.0 needs nine.
  const Case cases[] = {
      {"a series value beyond the 32-bit range", "control.txt",
       "2.5\nlist.txt\ntable.txt\n1.0\n1e39\n",
       "control.txt (unit 34) record 5: series value 2 is not finite: \"1e39\""},
      {"a width factor whose product overflows", "control.txt",
       "3.0e38\nlist.txt\ntable.txt\n1.0\n",
       "control.txt (unit 34) record 1: the width factor \"3e+38\" times the inflow faces of the "
       "breaks is not a finite width"},
      {"a width the FC record cannot hold", "control.txt",
       "99999.0\nlist.txt\ntable.txt\n1.0\n",
       "control.txt (unit 34) record 1: the width factor \"99999\" times the inflow faces of "
       "the breaks gives a width of 499995, outside the -9999 to 99999 that record FC of a "
       "break file holds"},
      {"a series value opening a record, too wide for its F6.1", "control.txt",
       "2.5\nlist.txt\ntable.txt\n10000\n",
       "control.txt (unit 34) record 4: series value 1 \"10000\" is outside the -999.9 to "
       "9999.9 its field of the break files holds"},
      {"a series value inside a record, too wide for its F8.1", "control.txt",
       "2.5\nlist.txt\ntable.txt\n1.0\n-100000\n",
       "control.txt (unit 34) record 5: series value 2 \"-100000\" is outside the -99999.9 to "
       "999999.9 its field of the break files holds"},
      {"a descriptor value the FB record cannot hold", "table.txt",
       "4 6 2 1 3 0 0\n1234567 2 3 1 4 4 0\n",
       "table.txt (unit 44) record 2: descriptor value 1 \"1234567\" is outside the -99999 to "
       "999999 that record FB of a break file holds"},
      {"one break file name repeated", "list.txt",
       "t\nt\nt\nt\nDL     2\nbrk_west.dat\nbrk_west.dat\n",
       "break file 2 \"brk_west.dat\" is the same file as break file 1 \"brk_west.dat\""},
      {"a break file named as the descriptor table", "list.txt",
       "t\nt\nt\nt\nDL     2\nbrk_west.dat\ntable.txt\n",
       "break file 2 \"table.txt\" is the same file as the input file \"table.txt\" on unit 44"},
      {"a break file named as the control file by another path", "list.txt",
       "t\nt\nt\nt\nDL     2\n./control.txt\nbrk_east.dat\n",
       "break file 1 \"./control.txt\" is the same file as the input file \"control.txt\" on "
       "unit 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    copy_inputs(kFixtures / "two_breaks", scratch);
    write_file(c.file, c.contents);
    // Read after the case's own file is written, because that file may be table.txt itself.
    const std::string west = read_file("brk_west.dat");
    const std::string table = read_file("table.txt");
    std::string message;
    try {
      run_dikeprep();
    } catch (const recordio::FatalError& error) {
      message = error.what();
    }
    // The error can leave units open; they are closed before the files are compared and before the
    // next case opens the same unit numbers.
    recordio::close_all();
    EXPECT_EQ(message, c.message);
    // An unchanged old file shows that the refusal came before the first break file was opened for
    // writing.
    EXPECT_EQ(read_file("brk_west.dat"), west);
    EXPECT_EQ(read_file("table.txt"), table);
    EXPECT_FALSE(fs::exists("brk_east.dat"));
  }
}

TEST(RunDikeprep, NoBreaksWritesNoFiles) {
  ScratchDir scratch;
  write_file("dikeprep.txt", "control.txt\n");
  write_file("control.txt", "1.0\nlist.txt\ntable.txt\n5\n");
  write_file("list.txt", "t\nt\nt\nt\nDL     0\n");
  // With a dike count of 0 in the DL record, an empty descriptor table is accepted.
  write_file("table.txt", "");
  run_dikeprep();
  // The four entries are the inputs written above, so one more file of whatever name would fail
  // the test.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace dikeprep
