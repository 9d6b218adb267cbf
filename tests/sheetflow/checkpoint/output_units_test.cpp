// The output files of a run continued from a checkpoint: cut back to the recorded length
// whatever a killed run left after it, and continued from there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(OutputUnits, ResumedFileIsCutBackAndContinued) {
  const flood_test::ScratchDir dir;
  static const recordio::Layout kLine("(A5)");
  {
    std::ofstream("input.dat") << "not an output\n";
  }
  recordio::open(20, "input.dat", recordio::Status::kOld);
  recordio::open(3, "out.dat", recordio::Status::kUnknown);
  recordio::open(4, "later.dat", recordio::Status::kUnknown);
  recordio::write(3, kLine, std::string("one  "));
  const auto states = recordio::sync_output_units();
  // The input is not an output; the output not yet written is recorded as such.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].unit, 3);
  EXPECT_TRUE(states[0].written);
  EXPECT_EQ(states[0].length, 7);
  EXPECT_EQ(states[0].records, 1);
  EXPECT_FALSE(states[1].written);
  // What the run went on to write, and a record torn by the kill.
  recordio::write(3, kLine, std::string("two  "));
  recordio::write(4, kLine, std::string("final"));
  recordio::close_all();
  {
    std::ofstream("out.dat", std::ios::app) << "thr";
  }

  for (const auto& state : states) recordio::resume_output_unit(state);
  EXPECT_EQ(recordio::record_number(3), 1);
  recordio::write(3, kLine, std::string("two  "));
  recordio::write(4, kLine, std::string("again"));
  recordio::close_all();
  EXPECT_EQ(contents("out.dat"), "one  \r\ntwo  \r\n");
  EXPECT_EQ(contents("later.dat"), "again\r\n");
}

}  // namespace
