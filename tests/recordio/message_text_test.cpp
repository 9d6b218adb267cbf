// Quoting input in messages: control characters escaped, long values cut, and the
// "file (unit N) record R" part every refusal starts with.
#include "recordio/message_text.h"

#include <string>

#include "record_helpers.h"

using namespace recordio_test;

TEST(QuoteInput, ControlCharactersAreEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // Carriage return, line feed and tab have short escapes; other control bytes and those above
  // ASCII become \x with two digits. The NUL case passes its length, 3, because a plain literal
  // would end at the NUL.
  const Case cases[] = {
      {"plain text as it stands", "12a", "\"12a\""},
      {"empty value", "", "\"\""},
      {"carriage return", "1.5\r", "\"1.5\\r\""},
      {"terminal escape sequence", "\x1b[2J\x1b]0;x\x07", "\"\\x1b[2J\\x1b]0;x\\x07\""},
      {"tab and line feed", "a\tb\nc", "\"a\\tb\\nc\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"bytes above ASCII", "\xbf\xe9", "\"\\xbf\\xe9\""},
      {"delete", "\x7f", "\"\\x7f\""},
      {"NUL inside", std::string("a\0b", 3), "\"a\\x00b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recordio::quote_input(c.text), c.want);
  }
}

TEST(QuoteInput, LongValuesAreCutAfter80Characters) {
  // Exactly 80 characters still pass whole; the 81st brings the cut, the dots and the full length
  // in brackets.
  EXPECT_EQ(recordio::quote_input(std::string(80, 'x')), "\"" + std::string(80, 'x') + "\"");
  EXPECT_EQ(recordio::quote_input(std::string(81, 'x')),
            "\"" + std::string(80, 'x') + "...\" (81 characters)");
  const std::string message = recordio::quote_input(std::string(100000, '7'));
  EXPECT_EQ(message, "\"" + std::string(80, '7') + "...\" (100000 characters)");
  // A cut never leaves half an escape: the limit counts input characters.
  const std::string escapes = recordio::quote_input(std::string(200, '\r'));
  // 80 carriage returns are kept and each becomes two characters, so the quoted part is 160
  // characters long and ends on a whole escape.
  EXPECT_EQ(escapes.substr(0, 3), "\"\\r");
  EXPECT_NE(escapes.find("\\r...\" (200 characters)"), std::string::npos);
}

TEST(RecordPlace, NamesFileUnitAndRecord) {
  const std::string path = scratch_file("place.txt");
  write_file(path, "a\nb\nc\n");
  recordio::open(kTestUnit, path, recordio::Status::kOld);
  // After two skipped records the current record is 2. A number given by the caller replaces it as
  // it stands: 9 is accepted although the file has three records.
  recordio::skip_records(kTestUnit, 2);
  EXPECT_EQ(recordio::record_place(kTestUnit), path + " (unit 77) record 2");
  EXPECT_EQ(recordio::record_place(kTestUnit, 9), path + " (unit 77) record 9");
  recordio::close(kTestUnit);
  // This form takes the name itself and needs no open unit. A plain name stays unquoted, while one
  // with a control character is quoted and escaped.
  EXPECT_EQ(recordio::record_place("run.ctl", 20, 7), "run.ctl (unit 20) record 7");
  EXPECT_EQ(recordio::record_place("run\x1b[2J.ctl", 20, 7),
            "\"run\\x1b[2J.ctl\" (unit 20) record 7");
  EXPECT_EQ(recordio::record_place(recordio::kConsole, 3), "console record 3");
}

TEST(RecordPlace, MessagesOfTheReadersQuoteTheValueSafely) {
  struct Case {
    const char* name;
    std::string contents;
    bool free_form;
    std::string want_end;
  };
  // The fixed field is six columns wide but the record has only four characters, and just those
  // four are quoted.
  const Case cases[] = {
      {"fixed columns, carriage return inside the field", "12\ra\n", false,
       "columns 1-6: expected an integer for I6, got \"12\\ra\""},
      {"free form, escape sequence", "\x1b[31m\n", true, "expected an integer, got \"\\x1b[31m\""},
      {"free form, 100,000-character value", std::string(100000, '9') + "x\n", true,
       "expected an integer, got \"" + std::string(80, '9') + "...\" (100001 characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch_file("quoted.txt");
    write_file(path, c.contents);
    recordio::open(kTestUnit, path, recordio::Status::kOld);
    int value = 0;
    try {
      if (c.free_form) {
        recordio::read_free(kTestUnit, value);
      } else {
        // Static, so the layout is built once, when the first fixed-column case gets here.
        static const recordio::Layout kField("(I6)");
        recordio::read(kTestUnit, kField, value);
      }
      ADD_FAILURE() << "the value was accepted";
    } catch (const recordio::FatalError& error) {
      const std::string message = error.what();
      // No raw control byte may reach the message, wherever it stands, since it could alter what a
      // terminal shows.
      EXPECT_EQ(message.find('\r'), std::string::npos);
      EXPECT_EQ(message.find('\x1b'), std::string::npos);
      // Without this a shorter message would make the unsigned subtraction below wrap round, and
      // substr would throw.
      ASSERT_GE(message.size(), c.want_end.size());
      EXPECT_EQ(message.substr(message.size() - c.want_end.size()), c.want_end);
      // Together with the check of the end, this pins down both the place and the reason without
      // repeating the whole text.
      EXPECT_EQ(message.rfind(path + " (unit 77) record 1", 0), 0u) << message;
    }
    recordio::close(kTestUnit);
  }
}

TEST(FreeFormContext, TheReadNamesWhatItReads) {
  const std::string path = scratch_file("rows.txt");
  write_file(path, "1 2 3\n4 x 6\n");
  recordio::open(kTestUnit, path, recordio::Status::kOld);
  std::vector<float> row(3, 0.0f);
  // The context text changes nothing in the values read; it appears in brackets after the record
  // number when a read fails.
  recordio::read_free_in(kTestUnit, "raster row 1 of 3", std::span<float>(row));
  EXPECT_EQ(row, (std::vector<float>{1, 2, 3}));
  try {
    recordio::read_free_in(kTestUnit, "raster row 2 of 3", std::span<float>(row));
    ADD_FAILURE() << "a value that is not a number was read";
  } catch (const recordio::FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              path + " (unit 77) record 2 (raster row 2 of 3): expected a real number, got \"x\"");
  }
  try {
    // The failed read used up record 2, so this one starts at record 3, which does not exist. End
    // of file has its own wording but carries the same context.
    recordio::read_free_in(kTestUnit, "raster row 3 of 3", std::span<float>(row));
    ADD_FAILURE() << "a row past the end of the file was read";
  } catch (const recordio::FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "end of file on unit 77 (" + path + ") reading record 3 (raster row 3 of 3)");
  }
  recordio::close(kTestUnit);
}
