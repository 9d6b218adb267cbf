// Opening and closing files, sequential rewrite semantics, the console unit, and the
// messages of the fatal-error path.
#include <filesystem>

#include "record_helpers.h"

using namespace recordio_test;
using recordio::Layout;
using recordio::Status;

// The name goes in with three trailing blanks but is quoted without them, and the failed open must
// leave the unit closed.
TEST(Units, MissingOldFileNamesFileAndUnit) {
  const std::string path = scratch_file("absent.dat");
  EXPECT_EQ(fatal_message([&] { recordio::open(43, path + "   ", Status::kOld); }),
            "cannot open \"" + path + "\" on unit 43: no such file");
  EXPECT_FALSE(recordio::is_open(43));
}

// Blanks kept in the name would show up in unit_name, and the text would land in a file other than
// the one read back at the end.
TEST(Units, TrailingBlanksOfTheNameAreDropped) {
  const std::string path = scratch_file("named.dat");
  recordio::open(44, path + "        ", Status::kNew);
  EXPECT_EQ(recordio::unit_name(44), path);
  recordio::write(44, Layout("(A)"), "x");
  recordio::close(44);
  EXPECT_EQ(read_file(path), "x\r\n");
}

TEST(Units, BadNumberMessageQuotesTheField) {
  open_input("title\ntitle\ntitle\ntitle\ntitle\ntitle\nFC      12a\n", "run.ctl");
  // Six titles are skipped so that the faulty line is record 7, which shows that skipped records
  // count in the message.
  recordio::skip_records(kTestUnit, 6);
  std::string tag(2, ' ');
  int a = 0;
  const std::string path = scratch_file("run.ctl");
  // T9 moves to column 9 and I8 spans 9 to 16. The record ends at column 11, yet the message gives
  // the whole field's range and quotes the text without padding.
  EXPECT_EQ(fatal_message([&] { recordio::read(kTestUnit, Layout("(A2, T9, I8)"), tag, a); }),
            path + " (unit 77) record 7 columns 9-16: expected an integer for I8, got \"12a\"");
  recordio::close(kTestUnit);
  // The six characters fill the first F6.2 exactly, so the error must name columns 1-6 and not the
  // second field.
  open_input("  1.5x\n", "run.ctl");
  double x = 0;
  EXPECT_EQ(
      fatal_message([&] { recordio::read(kTestUnit, Layout("(2F6.2)"), x, x); }),
      path + " (unit 77) record 1 columns 1-6: expected a real number for F6.2, got \"1.5x\"");
  recordio::close(kTestUnit);
}

TEST(Units, EndOfFileNamesTheRecord) {
  open_input("1\n2\n", "short.dat");
  int a = 0, b = 0, c = 0;
  recordio::read(kTestUnit, Layout("(I2)"), a);
  // The earlier read used record 1, so this call starts at record 2. Its first slash moves on to
  // record 3, which does not exist, and the second slash is never reached.
  EXPECT_EQ(
      fatal_message([&] { recordio::read(kTestUnit, Layout("(I2, /, I2, /, I2)"), a, b, c); }),
      "end of file on unit 77 (" + scratch_file("short.dat") + ") reading record 3");
  recordio::close(kTestUnit);
  // An empty file opens without error; the failure comes with the first read, as record 1.
  open_input("", "empty.dat");
  EXPECT_EQ(fatal_message([&] { recordio::read(kTestUnit, Layout("(I2)"), a); }),
            "end of file on unit 77 (" + scratch_file("empty.dat") + ") reading record 1");
  recordio::close(kTestUnit);
}

// A read does not open a unit implicitly: an unopened number is fatal.
TEST(Units, TransferOnUnitNotOpen) {
  int a = 0;
  EXPECT_EQ(fatal_message([&] { recordio::read(55, Layout("(I2)"), a); }), "unit 55 is not open");
}

// Columns count from 1 and may point one past the text: "(I6" has three characters and fails at
// column 4. In "('abc)" the parenthesis belongs to the open literal, so the fault is at column 7.
TEST(Units, LayoutFaultsNameTheLayout) {
  struct Case {
    const char* layout;
    const char* message;
  } const cases[] = {
      {"(I6", "bad record layout \"(I6\" at column 4: missing closing parenthesis"},
      {"A2, I6)", "bad record layout \"A2, I6)\" at column 1: expected '('"},
      {"(F8)", "bad record layout \"(F8)\" at column 4: real descriptor needs a decimal count"},
      {"(Q5)", "bad record layout \"(Q5)\" at column 2: unknown descriptor"},
      {"(I6 I8)", "bad record layout \"(I6 I8)\" at column 5: missing comma"},
      {"('abc)", "bad record layout \"('abc)\" at column 7: unterminated literal text"},
      {"(T)", "bad record layout \"(T)\" at column 3: T needs a column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(fatal_message([&] { Layout::from_text(c.layout); }), c.message);
  }
  // These two layouts parse; the fault appears only when a value is matched to them. Starting a
  // layout without data fields over again would never use up the value.
  EXPECT_EQ(fatal_message([] { written(Layout("('x')"), 1); }),
            "record layout \"('x')\" has no field for the values");
  // An integer is not converted to suit a real descriptor.
  EXPECT_EQ(fatal_message([] { written(Layout("(F8.2)"), 1); }),
            "record layout \"(F8.2)\" has F8.2 for an integer");
}

TEST(Units, UnknownFileIsReadThenCutAtTheFirstWrite) {
  const std::string path = scratch_file("unknown.dat");
  write_file(path, "one\ntwo\nthree\n");
  recordio::open(45, path, Status::kUnknown);
  std::string line(5, ' ');
  recordio::read(45, Layout("(A5)"), line);
  EXPECT_EQ(line, "one  ");
  // The read left the unit after "one", so this write replaces "two" and "three". The kept line
  // retains its bare LF while the new one ends in CR LF.
  recordio::write(45, Layout("(A)"), "new");
  recordio::close(45);
  EXPECT_EQ(read_file(path), "one\nnew\r\n");
  // Opened and written at once: rewritten from its start.
  recordio::open(45, path, Status::kUnknown);
  recordio::write(45, Layout("(A)"), "x");
  recordio::close(45);
  EXPECT_EQ(read_file(path), "x\r\n");
  // Opening an open unit again closes it first (and flushes what it wrote).
  recordio::open(45, path, Status::kUnknown);
  recordio::write(45, Layout("(A)"), "y");
  recordio::open(45, path, Status::kOld);
  recordio::read(45, Layout("(A5)"), line);
  EXPECT_EQ(line, "y    ");
  recordio::close(45);
}

TEST(Units, NewReplacesAndUnknownCreates) {
  const std::string path = scratch_file("created.dat");
  // Removing any leftover file first makes the existence check prove that the open created it.
  std::filesystem::remove(path);
  recordio::open(46, path, Status::kUnknown);
  recordio::close(46);
  EXPECT_TRUE(std::filesystem::exists(path));
  write_file(path, "old contents\n");
  recordio::open(46, path, Status::kNew);
  recordio::write(46, Layout("(I3)"), 5);
  // The record number also counts records written, starting from 1.
  EXPECT_EQ(recordio::record_number(46), 1);
  recordio::close(46);
  EXPECT_EQ(read_file(path), "  5\r\n");
}

// Neither unit is closed on its own, so the file contents checked below depend on close_all
// writing them out. The console is exempt and stays open.
TEST(Units, CloseAllClosesEveryUnitAndWritesOutWhatItHeld) {
  const std::string first = scratch_file("first.dat");
  const std::string second = scratch_file("second.dat");
  recordio::open(47, first, Status::kUnknown);
  recordio::open(348, second, Status::kUnknown);
  recordio::write(47, Layout("(I2)"), 1);
  recordio::write(348, Layout("(A)"), "two");
  recordio::close_all();
  EXPECT_FALSE(recordio::is_open(47));
  EXPECT_FALSE(recordio::is_open(348));
  EXPECT_TRUE(recordio::is_open(recordio::kConsole));
  EXPECT_EQ(read_file(first), " 1\r\n");
  EXPECT_EQ(read_file(second), "two\r\n");
}

// The console is shared between tests, while these strings die with the fixture. Teardown
// therefore withdraws their addresses, so that no later test uses a destroyed string.
class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { recordio::redirect_console(nullptr, nullptr); }
  std::string input_;
  std::string output_;
};

TEST_F(ConsoleTest, PromptStaysOnTheLineAndOutputIsBuffered) {
  input_ = "40.0\n";
  recordio::redirect_console(&input_, &output_);
  // The $ suppresses the line end, so whatever is written next continues on the prompt's line.
  // F6.2 turns 20.0 into " 20.00".
  static const Layout kPrompt("(' PLEASE grid size (default', F6.2, '):', $)");
  recordio::write(recordio::kConsole, kPrompt, 20.0);
  EXPECT_EQ(output_, "");  // buffered until a read, a flush or an error
  double size = 0;
  // Reading pushes out the pending prompt first, so the user sees the question before having to
  // answer.
  recordio::read_free(recordio::kConsole, size);
  EXPECT_EQ(output_, " PLEASE grid size (default 20.00):");
  recordio::write_free(recordio::kConsole, "gridsize=", size);
  recordio::flush_console();
  EXPECT_EQ(size, 40.0);
  EXPECT_EQ(output_, " PLEASE grid size (default 20.00): gridsize=   40.000000000000000     \r\n");
}

TEST_F(ConsoleTest, FatalErrorFlushesTheConsole) {
  recordio::redirect_console(&input_, &output_);
  recordio::write(recordio::kConsole, Layout("(A)"), "before");
  int n = 0;
  // The console's line count can include lines read by earlier tests, so the expected record
  // number is taken relative to it.
  const long lines_read = recordio::record_number(recordio::kConsole);
  EXPECT_EQ(fatal_message([&] { recordio::read(recordio::kConsole, Layout("(I4)"), n); }),
            "end of file on the console reading record " + std::to_string(lines_read + 1));
  EXPECT_EQ(output_, "before\r\n");
  recordio::FatalError error("x");
  recordio::write(recordio::kConsole, Layout("(A)"), "after");
  // Constructing the error is enough to flush; it need not be thrown. The one before found nothing
  // pending and added nothing, so "before" appears once.
  recordio::FatalError another("y");
  EXPECT_EQ(output_, "before\r\nafter\r\n");
  recordio::write(recordio::kConsole, Layout("(A)"), "stopping");
  // StopRun flushes on construction too, and builds its text from the code.
  const recordio::StopRun stop(3001);
  EXPECT_EQ(output_, "before\r\nafter\r\nstopping\r\n");
  EXPECT_EQ(stop.code(), 3001);
  EXPECT_STREQ(stop.what(), "STOP 3001");
}

TEST_F(ConsoleTest, EveryRecordEndsWithCrLfAndCloseAllFlushes) {
  recordio::redirect_console(&input_, &output_);
  // The slash needs no commas around it and ends the first record, so one call yields two lines.
  recordio::write(recordio::kConsole, Layout("(A, I3 / A)"), "n=", 7, "next");
  // A free-format integer is right-justified in twelve columns, here eleven blanks and the digit.
  recordio::write_free(recordio::kConsole, 2);
  EXPECT_EQ(output_, "");
  recordio::close_all();
  EXPECT_EQ(output_, "n=  7\r\nnext\r\n           2\r\n");
}

TEST_F(ConsoleTest, FormattedConsoleRead) {
  input_ = "  12  3.5\nsecond\n";
  recordio::redirect_console(&input_, &output_);
  int n = 0;
  double x = 0;
  std::string word(6, ' ');
  // I4 takes "  12" and F5.1 takes "  3.5", where the written decimal point sets the value. Each
  // read uses up its whole line, so the next one starts at "second".
  recordio::read(recordio::kConsole, Layout("(I4, F5.1)"), n, x);
  recordio::read(recordio::kConsole, Layout("(A6)"), word);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(word, "second");
}
