/*
 * Checks the conversion of Big5 console text to UTF-8 and the list of issued warnings. A converter
 * keeps state between calls, because a lead byte at the end of one chunk waits for the next, so
 * each case starts with a new one. The warnings are shared by all callers, so their test clears
 * them before and after.
 */
#include "recordio/console_text.h"

#include <gtest/gtest.h>

#include <string>

#include "recordio/warnings.h"

namespace {

TEST(Big5ToUtf8, ConvertsBig5TextAndLeavesAsciiAlone) {
  struct Case {
    const char* name;
    std::string big5;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII record with CR LF", " PLEASE INPUT DATA FILE NAME: run.ctl\r\n",
       " PLEASE INPUT DATA FILE NAME: run.ctl\r\n"},
      // A second byte in the ASCII range (0x58 'X') belongs to the character.
      {"output file name is", " \xbf\xe9\xa5X\xc0\xc9\xa6W\xac\xb0\xa1G",
       " \xe8\xbc\xb8\xe5\x87\xba\xe6\xaa\x94\xe5\x90\x8d\xe7\x82\xba\xef\xbc\x9a"},
      {"mixed with numbers", "n=\xba\xf4\xae\xe6 20.00", "n=\xe7\xb6\xb2\xe6\xa0\xbc 20.00"},
      // A lead byte followed by a blank is no character: the lead byte alone is replaced.
      {"lead byte without its second byte", "a\xa1 z", "a\xef\xbf\xbd z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordio::Big5ToUtf8 converter;
    EXPECT_EQ(converter.convert(c.big5), c.utf8);
  }
}

TEST(Big5ToUtf8, CharacterSplitBetweenTwoChunksIsCompletedByTheSecond) {
  recordio::Big5ToUtf8 converter;
  // \xba is a lead byte and is held back; the next call joins it with \xf4 and returns two whole
  // characters and the "!".
  EXPECT_EQ(converter.convert("ab\xba"), "ab");
  EXPECT_EQ(converter.convert("\xf4\xae\xe6!"), "\xe7\xb6\xb2\xe6\xa0\xbc!");
}

TEST(Warnings, EachWarningIsKeptInOrderUntilCleared) {
  recordio::clear_warnings();
  recordio::warn("first");
  recordio::warn("second");
  ASSERT_EQ(recordio::warnings_issued().size(), 2u);
  EXPECT_EQ(recordio::warnings_issued()[0], "first");
  EXPECT_EQ(recordio::warnings_issued()[1], "second");
  recordio::clear_warnings();
  EXPECT_TRUE(recordio::warnings_issued().empty());
}

}  // namespace
