// Readers of the break control file, the dike list file and the descriptor table file.
#include "dikeprep/inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace dikeprep {
namespace {

using flood_test::ScratchDir;
using flood_test::write_file;

// The expected messages below quote this number as "(unit 34)", so a change here has to be made
// there too.
constexpr int kUnit = 34;

// Opens a file holding `text` on kUnit for reading.
void open_text(const std::string& name, const std::string& text) {
  // The file is written first because status kOld expects it to exist.
  write_file(name, text);
  recordio::open(kUnit, name, recordio::Status::kOld);
}

// Only the given part has to occur, so the wording around it is free to change; a failure prints
// both texts.
void expect_contains(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "\"" << text << "\" lacks \"" << part << "\"";
}

// The message of the FatalError that `action` throws, or "" when it throws none.
template <class Action>
std::string fatal_message(Action action) {
  // Other exception types are not caught here and make the calling test fail.
  try {
    action();
  } catch (const recordio::FatalError& error) {
    return error.what();
  }
  return "";
}

TEST(ReadBreakControl, FactorThenTwoNamesThenSeriesToEndOfFile) {
  ScratchDir scratch;
  // The three readers take turns on one open unit, each going on at the record after the last one
  // read, so the calls below must keep the order of the file. The second number on the first line
  // is ignored.
  open_text("breaks.ctl",
            "10.0, 99.0\r\n"
            "DIKES.LST\r\n"
            "table.dat           and a remark past column 20\r\n"
            "0\n"
            "12.5, 7\n"
            "  55.25  \n"
            "3*4.0\n"
            "1.5E2\n");
  EXPECT_EQ(read_width_factor(kUnit), 10.0f);
  // Names come back exactly 20 characters long: the nine of "DIKES.LST" are followed by eleven
  // blanks, and the remark on the next record falls away because it starts at column 21.
  EXPECT_EQ(read_file_name(kUnit), "DIKES.LST           ");
  EXPECT_EQ(read_file_name(kUnit), "table.dat           ");
  // One value per record: the rest of a record is ignored, r*v gives its first copy.
  EXPECT_EQ(read_series(kUnit), (std::vector<float>{0.0f, 12.5f, 55.25f, 4.0f, 150.0f}));
  recordio::close(kUnit);
}

TEST(ReadSeries, EmptySeriesAndFullCapacity) {
  ScratchDir scratch;
  open_text("empty.ctl", "");
  EXPECT_TRUE(read_series(kUnit).empty());
  recordio::close(kUnit);

  std::string hundred;
  for (int i = 1; i <= kMaxSeriesValues; ++i) hundred += std::to_string(i) + ".5\n";
  open_text("full.ctl", hundred);
  const std::vector<float> series = read_series(kUnit);
  // The size is asserted, not just expected, because front() and back() are undefined on an empty
  // vector.
  ASSERT_EQ(series.size(), 100u);
  EXPECT_EQ(series.front(), 1.5f);
  EXPECT_EQ(series.back(), 100.5f);
  recordio::close(kUnit);
}

TEST(ReadSeries, RefusesRecordsThatHoldNoNumberAndTheHundredAndFirstValue) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> message_parts;
  };
  std::string too_many;
  for (int i = 1; i <= kMaxSeriesValues + 1; ++i) too_many += std::to_string(i) + "\n";
  // In list-directed input a slash or a null value would normally leave the variable unchanged
  // without an error; here both must be refused. The 101st value has to raise an error too, rather
  // than be dropped after the 100 that fit.
  const Case cases[] = {
      {"a word",
       "1.0\n2.0\nabc\n4.0\n",
       {"series.ctl (unit 34) record 3", "series value 3", "\"abc\""}},
      {"a slash", "1.0\n/\n", {"series.ctl (unit 34) record 2", "not a number: \"/\""}},
      {"a null value", "1.0\n,\n", {"series.ctl (unit 34) record 2", "not a number"}},
      {"101 values", too_many, {"series.ctl (unit 34) record 101", "\"101\"", "100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    open_text("series.ctl", c.text);
    const std::string message = fatal_message([] { read_series(kUnit); });
    for (const std::string& part : c.message_parts) expect_contains(message, part);
  }
}

TEST(ReadDikeList, SkipsFourRecordsThenCountAndNames) {
  ScratchDir scratch;
  open_text("dikes.lst",
            "dike list title\n"
            "\n"
            "third title line\n"
            "   the next record holds the count\n"
            "DK     3\n"
            "brk1.dat\n"
            "a-name-of-24-characters.dat\n"
            "brk3.dat            remark\n");
  // Each name is cut or padded to 20 characters, so the second loses its "ers.dat" ending and the
  // third its remark.
  EXPECT_EQ(read_dike_list(kUnit),
            (std::vector<std::string>{"brk1.dat            ", "a-name-of-24-charact",
                                      "brk3.dat            "}));
  recordio::close(kUnit);
}

TEST(ReadDikeList, CountMustLieBetweenZeroAndOneHundred) {
  struct Case {
    const char* count_record;
    std::size_t names;    // names read when the count is accepted
    const char* refusal;  // part of the message when refused, "" when accepted
  };
  // Both limits are accepted and the nearest count outside each is refused.
  const Case cases[] = {
      {"DK     0", 0, ""},
      {"DK   100", 100, ""},
      {"DK   101", 0, "dikes.lst (unit 34) record 5: break count \"101\""},
      {"DK    -1", 0, "dikes.lst (unit 34) record 5: break count \"-1\""},
  };
  // There are 101 names, enough even for the refused count of 101, so that refusal must come from
  // the count and not from the end of the file.
  std::string names;
  for (int k = 1; k <= 101; ++k) names += "brk" + std::to_string(k) + ".dat\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_record);
    ScratchDir scratch;
    // Four title records come first, which makes the count record 5, as the refusals say.
    open_text("dikes.lst", std::string("t\nt\nt\nt\n") + c.count_record + "\n" + names);
    std::vector<std::string> read_names;
    const std::string message = fatal_message([&] { read_names = read_dike_list(kUnit); });
    if (*c.refusal != '\0') {
      expect_contains(message, c.refusal);
      continue;
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(read_names.size(), c.names);
  }
}

TEST(ReadDikeList, MissingCountRecordIsFatal) {
  ScratchDir scratch;
  // With three records, skipping four already reaches the end of the file.
  open_text("dikes.lst", "title\nx\nx\n");
  expect_contains(fatal_message([] { read_dike_list(kUnit); }), "dikes.lst");
}

TEST(ReadDescriptors, SevenIntegersPerBreakEachFromANewRecord) {
  ScratchDir scratch;
  // A read goes on over as many records as it needs for seven values and then drops the rest of
  // its last record. Without that, the first 99 would become the first value of the third break.
  // Five records thus give four breaks.
  open_text("table.dat",
            "19 8 4\n"
            "2,2,2,1\n"
            "1 22 3 4*1 99 99\n"
            "17 19 3 0 0 1 0\n"
            "3 4 1 2 /\n");
  const std::vector<BreakDescriptor> expected = {
      {19, 8, 4, 2, 2, 2, 1},  // one read over two records, commas as separators
      {1, 22, 3, 1, 1, 1, 1},  // r*v; the values after the seventh are ignored
      {17, 19, 3, 0, 0, 1, 0},
      {3, 4, 1, 2, 0, 0, 0},  // a slash ends the read, the rest stay 0
  };
  EXPECT_EQ(read_descriptors(kUnit, 4), expected);
  recordio::close(kUnit);
}

TEST(ReadDescriptors, ShortOrMalformedTableIsFatal) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The first descriptor is complete in both cases, so the failure comes from the second: it has
  // three of its seven values, or 1.5 as its third.
  const Case cases[] = {
      {"end of file inside a descriptor", "1 2 3 4 5 6 7\n8 9 10\n"},
      {"a real where an integer belongs", "1 2 3 4 5 6 7\n8 9 1.5 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    open_text("table.dat", c.text);
    expect_contains(fatal_message([] { read_descriptors(kUnit, 2); }), "table.dat");
  }
}

}  // namespace
}  // namespace dikeprep
