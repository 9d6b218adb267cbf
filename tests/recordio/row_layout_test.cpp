#include "recordio/row_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir_test.h"

namespace {

using RowLayout = flood_test::ScratchDirTest;

// A row record holds the whole row in one record up to the fixed 2500 values and beyond;
// the fixed layout continues a wider row on a second record that starts again at A2.
TEST_F(RowLayout, WholeRowIsOneRecordAtAnyWidth) {
  struct Case {
    int values;
    int repeat;
  };
  const Case cases[] = {{3, 2500}, {2500, 2500}, {2501, 2501}, {7000, 7000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    EXPECT_EQ(recordio::row_repeat_count(c.values), c.repeat);
    std::vector<double> row(static_cast<std::size_t>(c.values));
    for (int i = 0; i < c.values; ++i) row[static_cast<std::size_t>(i)] = 0.5 * i;
    const recordio::Layout layout = recordio::row_layout("(A2, {}F8.1)", c.values);
    recordio::open(40, "row.dat", recordio::Status::kUnknown);
    recordio::write(40, layout, "ND", row);
    recordio::close(40);
    const std::string text = flood_test::read_text("row.dat");
    EXPECT_EQ(text.size(), 2 + 8 * static_cast<std::size_t>(c.values) + 1);
    EXPECT_EQ(text.substr(0, 18), "ND     0.0     0.5");
    EXPECT_EQ(text.find('\n'), text.size() - 1);

    std::vector<double> back(row.size(), -1.0);
    std::string tag(2, ' ');
    recordio::open(40, "row.dat", recordio::Status::kOld);
    recordio::read(40, layout, tag, back);
    recordio::close(40);
    EXPECT_EQ(tag, "ND");
    EXPECT_EQ(back, row);
  }
}

}  // namespace
