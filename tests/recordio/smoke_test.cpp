/*
 * Formats integers, a fixed-point real and a scaled exponent real, then parses one record whose
 * leading slash skips the title line, as a quick check in both directions.
 */
#include "record_helpers.h"

using namespace recordio_test;
using recordio::Layout;

TEST(Smoke, WritesAndReads) {
  EXPECT_EQ(written(Layout("(A2, I6, 3I8)"), "FC", 1, 2, 3, 4), "FC     1       2       3       4\r\n");
  EXPECT_EQ(written(Layout("(F8.2)"), 3.14159), "    3.14\r\n");
  EXPECT_EQ(written(Layout("(1P, E13.5)"), 250.0), "  2.50000E+02\r\n");
  open_input("title\nFC  12     7\n");
  std::string tag(2, ' ');
  int a = 0, b = 0;
  recordio::read(kTestUnit, Layout("(/, A2, I6, I8)"), tag, a, b);
  recordio::close(kTestUnit);
  EXPECT_EQ(tag, "FC");
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 7);
}
