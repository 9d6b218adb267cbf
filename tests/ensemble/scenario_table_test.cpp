/*
 * Checks how a scenario table, a comma-separated text, is read against a base case on disk. The
 * fixture writes a base case and a spare break file into a scratch folder. Each table text then
 * goes to table.csv in that folder and is read together with the base case's file lists. Accepted
 * tables are checked field by field. Refused ones are checked by the text of the
 * `recordio::FatalError` they raise, which has to lead a user to the faulty cell.
 */
#include "ensemble/scenario_table.h"

#include <gtest/gtest.h>

#include "base_case.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class ScenarioTableTest : public ::testing::Test {
 protected:
  // `base_dir_` is built from `scratch_.path()`, so the scratch folder has to exist before this
  // initializer runs.
  ScenarioTableTest() : base_dir_(flood_test::write_base_case(scratch_.path() / "base")) {
    // wide.dat lies beside the table and not in the base folder, so a test can tell which folder a
    // replacement name is looked up in.
    flood_test::write_file(scratch_.path() / "wide.dat", "another break\n");
  }

  // The case files are read afresh on each call, and table.csv gets the new text each time, so one
  // test can try many tables in turn.
  floodens::ScenarioTable read(const std::string& text) {
    flood_test::write_file(scratch_.path() / "table.csv", text);
    return floodens::read_scenario_table(scratch_.path() / "table.csv",
                                         floodens::read_case_files(base_dir_), base_dir_);
  }

  // Reading `text` as the table is refused with a message that names table.csv and holds
  // `message`.
  void expect_refused(const std::string& text, const std::string& message) {
    // Only `FatalError` is caught here; an exception of another type leaves the helper and fails
    // the test.
    try {
      read(text);
      ADD_FAILURE() << "no error";
    } catch (const recordio::FatalError& error) {
      // A substring search: a case may give just the start of a long message, as the one for
      // "../x" does.
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("table.csv"), std::string::npos) << error.what();
    }
  }

  // Keep this above `base_dir_`: members are initialized in the order of declaration, and the base
  // case is written inside this folder.
  flood_test::ScratchDir scratch_;
  fs::path base_dir_;
};

TEST_F(ScenarioTableTest, KnowsTheCaseFilesAndWhatARunWrites) {
  const floodens::CaseFiles files = floodens::read_case_files(base_dir_);
  EXPECT_EQ(files.control_file, "control.dat");
  // The whole vector is compared, so order counts and an extra input fails. The outputs below are
  // tested by membership alone, and further names among them would pass.
  EXPECT_EQ(files.inputs, (std::vector<std::string>{"control.dat", "grid.dat", "inner.dat",
                                                    "dikes.lst", "rain.dat"}));
  for (const char* output :
       {"FOR080.DAT", "2dcheck.out", "run-summary.json", "000_1h.asc", "df0_1h.asc", "max_3h.asc",
        "uva_3h.asc", "midvalley.out", "outlet.out", "sheetflow.err", "floodens.status"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(files.outputs.count(output), 1u);
  }
  EXPECT_EQ(files.outputs.count("rain.dat"), 0u);
}

TEST_F(ScenarioTableTest, ReadsFieldsAndReplacedFiles) {
  const floodens::ScenarioTable table = read(
      "# rain factors and breaches\n"
      "name, rain_factor, end_time, file:break1.dat\n"
      "\n"
      "r1_a, 1.00,,\n"
      "r2_b, 2.00, 4, wide.dat\n");
  // ASSERT and not EXPECT, because the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(table.scenarios.size(), 2u);
  EXPECT_EQ(table.columns,
            (std::vector<std::string>{"name", "rain_factor", "end_time", "file:break1.dat"}));
  const floodens::Scenario& first = table.scenarios[0];
  EXPECT_EQ(first.name, "r1_a");
  // Rows count lines of the text, with comments and blanks included: comment 1, header 2, blank 3,
  // so r1_a is on row 4.
  EXPECT_EQ(first.row, 4);
  // The empty end_time cell adds no field, which leaves rain_factor alone; the empty file cell
  // likewise adds no replacement.
  ASSERT_EQ(first.fields.size(), 1u);
  EXPECT_STREQ(first.fields[0].field->name, "rain_factor");
  // The value stays as the text typed, "1.00", not a number printed again.
  EXPECT_EQ(first.fields[0].value, "1.00");
  EXPECT_TRUE(first.files.empty());
  const floodens::Scenario& second = table.scenarios[1];
  ASSERT_EQ(second.fields.size(), 2u);
  EXPECT_EQ(second.fields[1].value, "4");
  ASSERT_EQ(second.files.size(), 1u);
  EXPECT_EQ(second.files[0].target, "break1.dat");
  EXPECT_EQ(second.files[0].source, scratch_.path() / "wide.dat");
  // Cells keep every column, the name included, with the blanks after the commas removed.
  EXPECT_EQ(second.cells, (std::vector<std::string>{"r2_b", "2.00", "4", "wide.dat"}));
}

// Every fault names the row (line of the table) and, where there is one, the column.
TEST_F(ScenarioTableTest, NamesRowAndColumnOfEveryFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Rows again count every line: in the time_step case a comment and a blank line put the value on
  // row 4. A wrong cell count or a quote names the row only, and a table without scenarios names
  // neither. Where two columns exclude each other, the later one is blamed, so both orders are
  // tried.
  const Case cases[] = {
      {"scenario,rain_factor\na,1\n",
       "row 1 column 1 (scenario): the first column must be \"name\""},
      {"name,rain_factr\na,1\n",
       "row 1 column 2 (rain_factr): unknown run-control field \"rain_factr\""},
      {"name,rain_factor,rain_factor\na,1,2\n", "row 1 column 3 (rain_factor): column given twice"},
      {"name,snapshot_count\na,1\n",
       "row 1 column 2 (snapshot_count): cannot vary between scenarios: it sets how many names "
       "the file list and the later run-control records hold"},
      {"name,output_mode\na,0\n",
       "row 1 column 2 (output_mode): cannot vary between scenarios: the ensemble reads peak "
       "depth from the raster form of FOR080.DAT"},
      {"name,file:nothere.dat\na,wide.dat\n",
       "row 1 column 2 (file:nothere.dat): the base case has no file \"nothere.dat\""},
      {"name,file:../base/rain.dat\na,wide.dat\n",
       "row 1 column 2 (file:../base/rain.dat): \"../base/rain.dat\" is not a plain file name"},
      {"name,file:FOR080.DAT\na,wide.dat\n",
       "row 1 column 2 (file:FOR080.DAT): \"FOR080.DAT\" is a file the simulator writes"},
      {"name,rain_factor\na,1\nb,abc\n",
       "row 3 column 2 (rain_factor): expected a decimal number for F6.2, got \"abc\""},
      {"# comment\nname,time_step\n\na,0.0001\n",
       "row 4 column 2 (time_step): value \"0.0001\" has more decimals than F6.3 holds"},
      {"name,rain_factor\na,1,2\n", "row 2: expected 2 cells, got 3"},
      {"name,rain_factor\na b,1\n",
       "row 2 column 1 (name): scenario name \"a b\" must be 1-64 letters, digits, \"_\", \"-\" "
       "or \".\" (not first)"},
      {"name,rain_factor\n../x,1\n", "row 2 column 1 (name): scenario name \"../x\""},
      {"name,rain_factor\n,1\n", "row 2 column 1 (name): scenario name \"\""},
      {"name,rain_factor\na,1\na,2\n", "row 3 column 1 (name): scenario name \"a\" given twice"},
      {"name,file:break1.dat\na,missing.dat\n",
       "row 2 column 2 (file:break1.dat): no such file \"missing.dat\""},
      {"name,rain_factor\n\"a\",1\n", "row 2: quotes are not allowed in the table"},
      {"name,rain_factor\n", "the table holds no scenario"},
      {"name,rain_factor,rain_multiplier\na,1,2\n",
       "row 1 column 3 (rain_multiplier): give rain_factor or rain_multiplier, not both"},
      {"name,rain_multiplier,rain_factor\na,1,2\n",
       "row 1 column 3 (rain_factor): give rain_factor or rain_multiplier, not both"},
      {"name,rain_multiplier\na,-2\n",
       "row 2 column 2 (rain_multiplier): rain_multiplier must be 0 or more, got \"-2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The checks inside are non-fatal, so one failing case does not stop the rest.
    expect_refused(c.text, c.message);
  }
}

TEST_F(ScenarioTableTest, DamagedCellsAreEscapedAndCutInTheMessage) {
  const std::string digits(400, '9');
  struct Case {
    // Owned strings, since some cases are joined at run time and a plain pointer into such a
    // temporary would dangle.
    std::string text;
    std::string message;
  };
  // Expected texts hold a doubled backslash because the message shows a control byte as printable
  // characters. The carriage return inside 1.5\r0 does not end the line: the fault stays on row 2
  // and the cell is shown whole. A damaged column name is also put in quotes within the
  // parentheses, unlike a plain one. Of the 400 digits, 80 are shown, followed by the full length.
  const Case cases[] = {
      {"name,rain_factor\na," + digits + "\n",
       "row 2 column 2 (rain_factor): value \"" + std::string(80, '9') +
           "...\" (400 characters) does not fit F6.2"},
      {"name,rain_factor\na,1.5\r0\n",
       "row 2 column 2 (rain_factor): expected a decimal number for F6.2, got \"1.5\\r0\""},
      {"name,rain_factor\na\x1b[2J,1\n", "row 2 column 1 (name): scenario name \"a\\x1b[2J\""},
      {"name,rain\x1b]0;x\x07\na,1\n",
       "row 1 column 2 (\"rain\\x1b]0;x\\x07\"): unknown run-control field "
       "\"rain\\x1b]0;x\\x07\""},
  };
  for (const Case& c : cases) {
    // Traces the expected message, because the table text itself holds raw control bytes that
    // would reach the terminal.
    SCOPED_TRACE(c.message);
    expect_refused(c.text, c.message);
  }
}

}  // namespace
