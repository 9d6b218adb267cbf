#include "sheetflow/run/record_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "scratch_dir_test.h"

namespace sheetflow {
namespace {

using RecordPiecesTest = flood_test::ScratchDirTest;

// Pieces of two records give the bytes of one write of all the values, for statements that
// end inside a record, on a record's end, on a piece's end and just past it, and for none.
TEST_F(RecordPiecesTest, PiecesGiveTheRecordsOfOneWrite) {
  static const recordio::Layout kMatrix("((8F10.3))");
  for (const std::size_t total : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 32u, 33u, 100u}) {
    SCOPED_TRACE(total);
    std::vector<double> values;
    for (std::size_t n = 0; n < total; ++n) values.push_back(0.5 * static_cast<double>(n) - 3.0);

    recordio::open(70, "whole.txt", recordio::Status::kUnknown);
    recordio::write(70, kMatrix, values);
    const std::string whole = closed_file(70, "whole.txt");

    recordio::open(71, "pieces.txt", recordio::Status::kUnknown);
    RecordPieces pieces(71, kMatrix, total, 8, 2);
    for (const double v : values) pieces.add(v);
    pieces.finish();
    EXPECT_EQ(closed_file(71, "pieces.txt"), whole);
  }
}

}  // namespace
}  // namespace sheetflow
