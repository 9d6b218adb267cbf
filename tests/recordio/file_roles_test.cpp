// File roles of one run: an output may not be the same file as an input or as another
// output, whatever path reaches it, and nothing is refused outside a checked run.
#include "recordio/file_roles.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "record_helpers.h"

using namespace recordio_test;

namespace {

// Runs `body` and returns the FatalError message it ends with, or "" when it ends normally.
template <class Body>
std::string refusal_of(Body body) {
  // Only FatalError is turned into text. Any other exception passes through and fails the test.
  try {
    body();
  } catch (const recordio::FatalError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(FileRoles, OutputsThatAreInputsOrOtherOutputsAreRefused) {
  const std::filesystem::path dir = scratch_dir() / "roles";
  std::filesystem::create_directories(dir / "sub");
  const std::string rain = (dir / "rain.dat").string();
  write_file(rain, "user data\n");
  // The links are removed first because creating one over an existing name fails, and an earlier
  // run may have left them. Removing a missing file is no error.
  std::filesystem::remove(dir / "hard.dat");
  std::filesystem::create_hard_link(rain, dir / "hard.dat");
  std::filesystem::remove(dir / "link.dat");
  std::filesystem::create_symlink(rain, dir / "link.dat");

  struct Case {
    const char* name;
    std::string output;
    bool refused;
  };
  // The hard link has a path of its own that leads nowhere else, so comparing names, even resolved
  // ones, would miss it; the files themselves must be compared. The new file shows that an
  // unrelated output still opens.
  const Case cases[] = {
      {"the same name", rain, true},
      {"the same name with trailing blanks", rain + "    ", true},
      {"another spelling of the path", (dir / "sub" / ".." / "rain.dat").string(), true},
      {"a hard link to the input", (dir / "hard.dat").string(), true},
      {"a symbolic link to the input", (dir / "link.dat").string(), true},
      {"a new file", (dir / "snap1.out").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Roles are collected while this object lives, so it must exist before the first open. One per
    // case keeps the cases apart.
    const recordio::FileRoleCheck check;
    recordio::open(21, rain, recordio::Status::kOld);
    // Status kOld marks an input and kUnknown an output; here the input is already known when the
    // output is asked for.
    const std::string message =
        refusal_of([&] { recordio::open(22, c.output, recordio::Status::kUnknown); });
    recordio::close_all();
    EXPECT_EQ(!message.empty(), c.refused) << message;
    if (c.refused) {
      EXPECT_NE(message.find("output file"), std::string::npos) << message;
      EXPECT_NE(message.find("input file \"" + rain + "\" on unit 21"), std::string::npos)
          << message;
    }
    // The user's data must survive, so the refusal has to come before the file is opened for
    // writing.
    EXPECT_EQ(read_file(rain), "user data\n");
  }
  std::filesystem::remove(dir / "snap1.out");
}

TEST(FileRoles, RepeatedInputsAndUncheckedRunsAreAllowed) {
  const std::string a = scratch_file("a.dat");
  const std::string b = scratch_file("b.dat");
  write_file(a, "1\n");
  {
    const recordio::FileRoleCheck check;
    recordio::open(21, a, recordio::Status::kOld);
    recordio::open(23, a, recordio::Status::kOld);  // an input read twice
    recordio::open(22, b, recordio::Status::kUnknown);
    recordio::open(22, b, recordio::Status::kUnknown);  // the same output reopened
    // b already belongs to unit 22 as an output. A second unit may neither write it nor, in the
    // next line, read it, so the order of output and input makes no difference.
    EXPECT_NE(refusal_of([&] { recordio::open(24, b, recordio::Status::kUnknown); }), "");
    EXPECT_NE(refusal_of([&] { recordio::open(25, b, recordio::Status::kOld); }), "");
    recordio::close_all();
  }
  // Outside a checked run (and in the next run) the roles seen before are forgotten.
  EXPECT_EQ(refusal_of([&] {
              // The same pair of opens would be refused under a check, but the one above ended
              // with its block.
              recordio::open(22, a, recordio::Status::kUnknown);
              recordio::open(21, a, recordio::Status::kOld);
            }),
            "");
  recordio::close_all();
}

TEST(FileRoles, CheckBeforeOpening) {
  const std::string rain = scratch_file("rain_list.dat");
  write_file(rain, "1\n");
  using Files = std::vector<recordio::NamedFile>;
  struct Case {
    const char* name;
    Files inputs;
    Files outputs;
    std::string want;
  };
  // The names are compared without opening anything, so FOR080.DAT need not exist for its two
  // spellings to match. The trailing blanks of snapshot 2 are dropped both in the comparison and
  // in the message.
  const Case cases[] = {
      {"distinct names", {{"the rain file", rain}}, {{"snapshot 1", "snap1.out"}}, ""},
      {"an output named as an input",
       {{"the rain file", rain}},
       {{"snapshot 1", "snap1.out"}, {"snapshot 2", rain + "  "}},
       "snapshot 2 \"" + rain + "\" is the same file as the rain file \"" + rain + "\""},
      {"two outputs of one name",
       {},
       {{"the output", "FOR080.DAT"}, {"station output 1", "./FOR080.DAT"}},
       "station output 1 \"./FOR080.DAT\" is the same file as the output \"FOR080.DAT\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal_of([&] { recordio::check_distinct_files(c.inputs, c.outputs); }), c.want);
  }

  // Planned outputs against the files a checked run has opened.
  const recordio::FileRoleCheck check;
  // This open registers the rain file as an input, which the planned outputs below are compared
  // with.
  recordio::open(21, rain, recordio::Status::kOld);
  EXPECT_EQ(refusal_of([&] {
              recordio::check_planned_outputs({{"snapshot 1", "snap1.out"}});
            }),
            "");
  // Here the input is described by its unit, since it is known from the open and not from a
  // caller's label.
  EXPECT_EQ(
      refusal_of([&] {
        recordio::check_planned_outputs({{"snapshot 1", rain}});
      }),
      "snapshot 1 \"" + rain + "\" is the same file as the input file \"" + rain + "\" on unit 21");
  EXPECT_NE(
      refusal_of([&] {
        // Planned outputs are also compared with one another, not just with the opened files.
        recordio::check_planned_outputs({{"snapshot 1", "s.out"}, {"station output 1", "s.out"}});
      }),
      "");
  recordio::close_all();
}
