// Outputs sent to a folder of their own: files opened for output land in the folder under
// their file name, an output that exists beside the inputs is copied in before it is read
// and rewritten there, inputs are read where they are, and nothing moves once the folder
// is given up.
#include "recordio/output_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recordio/free_form.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using flood_test::read_file;
using flood_test::read_text;
using flood_test::write_file;
using recordio::Status;

TEST(OutputFolder, OutputsLandInTheFolderAndTheRunDirectoryStaysAsItWas) {
  const flood_test::ScratchDir dir;
  std::filesystem::create_directories("check/setup");
  write_file("input.dat", "12\n");
  write_file("cache.dat", "old cache\n");
  write_file("result.out", "an earlier run's result\n");
  {
    const recordio::OutputFolder folder("check/setup");
    int value = 0;
    recordio::open(10, "input.dat", Status::kOld);
    recordio::read_free(10, value);
    EXPECT_EQ(value, 12);
    recordio::open(11, "result.out          ", Status::kUnknown);
    recordio::write_free(11, "new", value);
    recordio::open(12, "sub/fresh.out", Status::kNew);
    recordio::write_free(12, "fresh");
    // An "unknown" file is read before it is written: the copy holds the old text.
    recordio::open(13, "cache.dat", Status::kUnknown);
    std::string cached(9, ' ');
    recordio::read(13, recordio::Layout("(A9)"), cached);
    EXPECT_EQ(cached, "old cache");
    EXPECT_EQ(recordio::unit_name(11), "check/setup/result.out");
    recordio::close_all();
  }
  EXPECT_EQ(read_file("input.dat"), "12\n");
  EXPECT_EQ(read_file("result.out"), "an earlier run's result\n");
  EXPECT_EQ(read_file("cache.dat"), "old cache\n");
  EXPECT_FALSE(std::filesystem::exists("sub/fresh.out"));
  EXPECT_EQ(read_text("check/setup/result.out"), " new          12\n");
  EXPECT_EQ(read_text("check/setup/fresh.out"), " fresh\n");

  // Without the folder, outputs go where they are named again.
  recordio::open(11, "result.out", Status::kUnknown);
  recordio::write_free(11, "later");
  recordio::close_all();
  EXPECT_EQ(read_text("result.out"), " later\n");
}

TEST(OutputFolder, AMissingFolderIsRefusedByName) {
  const flood_test::ScratchDir dir;
  try {
    const recordio::OutputFolder folder("nowhere");
    FAIL() << "a missing folder was accepted";
  } catch (const recordio::FatalError& error) {
    EXPECT_STREQ(error.what(), "the output folder \"nowhere\" does not exist");
  }
  recordio::open(11, "plain.out", Status::kUnknown);
  recordio::close_all();
  EXPECT_TRUE(std::filesystem::exists("plain.out"));
}

}  // namespace
