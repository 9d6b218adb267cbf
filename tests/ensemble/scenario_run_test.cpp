// How floodens runs one scenario's simulator: stopped with floodens, never started in a
// folder another run holds, its records written to the end or the failure named, and
// continued from its checkpoint after a stop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

#include "base_case.h"
#include "ensemble/folder_lock.h"
#include "ensemble/runner.h"
#include "ensemble/scenario_state.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class ScenarioRunTest : public ::testing::Test {
 protected:
  ScenarioRunTest() { plan_ = flood_test::plan_three_scenarios(scratch_.path()); }

  fs::path simulator(const std::string& script) {
    const fs::path path = scratch_.path() / "fake-sheetflow";
    flood_test::write_file(path, script);
    ::chmod(path.c_str(), 0755);
    return path;
  }

  fs::path dir(std::size_t index) const { return plan_.scenario_dir(index); }

  flood_test::ScratchDir scratch_;
  floodens::Plan plan_;
};

// A checkpoint file as the simulator writes it: the header (magic, version, header size,
// step, simulated seconds) and the opening members of the state, the bytes of standard
// output written so far among them; the rest does not matter to floodens.
fs::path write_checkpoint(const fs::path& dir, long long step, double simulated_s,
                          long long console_bytes = 0) {
  fs::create_directories(dir / "checkpoint");
  unsigned char header[64] = {0x89, 'S', 'F', 'C', 'K', 'P', 'T', '\n', 1, 0, 0, 0, 64};
  std::memcpy(header + 16, &step, sizeof step);
  std::memcpy(header + 24, &simulated_s, sizeof simulated_s);
  std::string state(reinterpret_cast<const char*>(header), sizeof header);
  auto member = [&state](const std::string& name, const void* value, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(name.size());
    state.append(reinterpret_cast<const char*>(&length), sizeof length);
    state += name;
    state.append(static_cast<const char*>(value), size);
  };
  const auto step32 = static_cast<std::int32_t>(step);
  member("step", &step32, sizeof step32);
  member("simulated_s", &simulated_s, sizeof simulated_s);
  member("console_bytes", &console_bytes, sizeof console_bytes);
  char name[64];
  std::snprintf(name, sizeof name, "step-%010lld.ckpt", step);
  flood_test::write_file(dir / "checkpoint" / name, state);
  return dir / "checkpoint" / name;
}

bool process_gone(pid_t pid) {
  for (int tries = 0; tries < 100; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    if (!(stat >> pid_text >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Scenario "a" waits until "b" runs, then sends floodens the signal written in its folder;
// each simulator starts a child of its own and says when it was stopped.
constexpr const char* kStoppableSimulator =
    "#!/bin/sh\n"
    "sleep 20 &\n"
    "echo $! > child.pid\n"
    "trap 'echo stopped > stopped; exit 4' TERM\n"
    "touch started\n"
    "if [ -f send-signal ]; then\n"
    "  while [ ! -f ../b/started ]; do sleep 0.02; done\n"
    "  kill -s \"$(cat send-signal)\" $PPID\n"
    "fi\n"
    "wait $!\n"
    "echo finished > finished\n";

TEST_F(ScenarioRunTest, AStopOfFloodensStopsEverySimulatorAndStartsNoOther) {
  const fs::path fake = simulator(kStoppableSimulator);
  const std::pair<const char*, int> signals[] = {
      {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
  for (const auto& [name, number] : signals) {
    SCOPED_TRACE(name);
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      for (const char* file : {"started", "stopped", "finished", "child.pid"})
        fs::remove(dir(i) / file);
    }
    flood_test::write_file(dir(0) / "send-signal", name);
    const auto start = std::chrono::steady_clock::now();
    const floodens::RunOutcome outcome = floodens::run_local(plan_, {0, 1, 2}, 2, {fake, "", false});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(outcome.stop_signal, number);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(plan_.name(i));
      EXPECT_TRUE(fs::exists(dir(i) / "stopped"));
      EXPECT_FALSE(fs::exists(dir(i) / "finished"));
      EXPECT_EQ(floodens::read_scenario_state(dir(i)).exit_status, 4);
      // the simulator's own children went with it
      const pid_t child = std::stoi(flood_test::read_file(dir(i) / "child.pid"));
      EXPECT_TRUE(process_gone(child)) << child;
    }
    EXPECT_FALSE(fs::exists(dir(2) / "started"));
  }
}

TEST_F(ScenarioRunTest, NoRunStartsInAFolderAnotherRunHolds) {
  const fs::path fake = simulator("#!/bin/sh\necho run >> runs.txt\n");
  // a live simulator in "a": it holds the lock on sheetflow.lock and has its summary there
  const fs::path lock_file = dir(0) / floodens::kSimulatorLockFile;
  const int live = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  flood_test::write_file(dir(0) / "run-summary.json", R"({"status":"running"})");
  // another floodens runs "b"
  floodens::FolderHold other;
  ASSERT_TRUE(other.try_take(dir(1)));
  EXPECT_EQ(floodens::folder_holder(dir(0)), "a running simulator holds the folder (sheetflow.lock)");
  EXPECT_EQ(floodens::folder_holder(dir(1)), "another floodens is running this scenario");
  EXPECT_EQ(floodens::folder_holder(dir(2)), "");

  floodens::RunOutcome outcome = floodens::run_local(plan_, {0, 1, 2}, 3, {fake, "", false});
  EXPECT_EQ(outcome.not_run.at(0),
            "not started: a running simulator holds the folder (sheetflow.lock)");
  EXPECT_EQ(outcome.not_run.at(1), "not started: another floodens is running this scenario");
  EXPECT_EQ(outcome.not_run.count(2), 0u);
  EXPECT_FALSE(fs::exists(dir(0) / "runs.txt"));
  EXPECT_FALSE(fs::exists(dir(1) / "runs.txt"));
  EXPECT_TRUE(fs::exists(dir(2) / "runs.txt"));
  EXPECT_EQ(flood_test::read_file(dir(0) / "run-summary.json"), R"({"status":"running"})");

  // the live run ends (its lock file stays behind): the folder is free again
  ::close(live);
  outcome = floodens::run_local(plan_, {0}, 1, {fake, "", false});
  EXPECT_TRUE(outcome.not_run.empty());
  EXPECT_TRUE(fs::exists(dir(0) / "runs.txt"));
  EXPECT_TRUE(floodens::read_scenario_state(dir(0)).finished);
}

TEST_F(ScenarioRunTest, AStatusThatCannotBeWrittenNamesTheFileAndTheReason) {
  const fs::path fake = simulator("#!/bin/sh\nexit 0\n");
  // the status goes to a full device
  fs::create_symlink("/dev/full", dir(0) / "floodens.status.new");
  const floodens::RunOutcome outcome = floodens::run_local(plan_, {0, 1}, 1, {fake, "", false});
  EXPECT_EQ(outcome.not_run.at(0), "not run: cannot write \"" +
                                       (dir(0) / "floodens.status.new").string() +
                                       "\": no space left on device");
  EXPECT_FALSE(fs::exists(dir(0) / "floodens.status"));
  EXPECT_FALSE(floodens::read_scenario_state(dir(0)).ran);
  EXPECT_TRUE(floodens::read_scenario_state(dir(1)).finished);
}

TEST_F(ScenarioRunTest, AStoppedScenarioGoesOnFromItsCheckpoint) {
  const fs::path fake = simulator("#!/bin/sh\necho \"$@\" > args.txt\necho next piece\n");
  const floodens::Simulator with_checkpoints{fake, "10min", false};
  struct Case {
    int exit_status;  // -1: none recorded (floodens died)
    bool checkpoint;
    bool resumes;
  };
  const Case cases[] = {
      {4, true, true},     // stopped on a signal after its checkpoint
      {137, true, true},   // killed: the last periodic checkpoint carries it on
      {-1, true, true},    // floodens died before recording the status
      {2, true, false},    // failed on its own: starts again, old checkpoints removed
      {4, false, false},   // no checkpoint to go on from
      {-1, false, false},  // never ran
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exit_status) + (c.checkpoint ? " with" : " without") +
                 " checkpoint");
    fs::remove_all(dir(0) / "checkpoint");
    floodens::clear_scenario_state(dir(0));
    if (c.exit_status >= 0) floodens::record_exit_status(dir(0), c.exit_status);
    fs::path checkpoint;
    // the run wrote a line after its checkpoint: a continued run's output replaces it
    if (c.checkpoint) checkpoint = write_checkpoint(dir(0), 540, 5400.0, 12);
    flood_test::write_file(dir(0) / "sheetflow.out", "first piece\nlost line\n");

    const floodens::ScenarioState before = floodens::read_scenario_state(dir(0));
    EXPECT_EQ(before.resumable(), c.resumes);
    if (c.resumes) {
      EXPECT_EQ(floodens::describe_state("a", before),
                "a: resumable from simulated time 5400 s (step 540)");
    }
    // a simulator without checkpoints is never asked for them
    EXPECT_TRUE(floodens::simulator_arguments({fake, "", false}, before).empty());
    const std::vector<std::string> with_maxima =
        floodens::simulator_arguments({fake, "5min", true}, before);
    ASSERT_GE(with_maxima.size(), 3u);
    EXPECT_EQ(with_maxima[0], "--maxima");
    EXPECT_EQ(with_maxima[2], "5min");

    floodens::run_scenario(dir(0), with_checkpoints);
    EXPECT_EQ(flood_test::read_file(dir(0) / "args.txt"),
              c.resumes ? "--checkpoint-every 10min --restart " + checkpoint.string() + "\n"
                        : "--checkpoint-every 10min\n");
    EXPECT_EQ(flood_test::read_file(dir(0) / "sheetflow.out"),
              c.resumes ? "first piece\nnext piece\n" : "next piece\n");
    EXPECT_EQ(fs::exists(dir(0) / "checkpoint"), c.resumes);
    EXPECT_TRUE(floodens::read_scenario_state(dir(0)).finished);
  }
}

TEST(Checkpoints, TheNewestOfTheFilesThatAreCheckpoints) {
  flood_test::ScratchDir scratch;
  EXPECT_FALSE(floodens::newest_checkpoint(scratch.path()));
  write_checkpoint(scratch.path(), 120, 1200.0);
  write_checkpoint(scratch.path(), 360, 3600.5);
  // a temporary file and a damaged one of a higher step are no checkpoints
  flood_test::write_file(scratch.path() / "checkpoint" / ".step-0000000900.ckpt.tmp", "partial");
  flood_test::write_file(scratch.path() / "checkpoint" / "step-0000000999.ckpt", "damaged");
  const auto newest = floodens::newest_checkpoint(scratch.path());
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->step, 360);
  EXPECT_EQ(newest->simulated_s, 3600.5);
  EXPECT_EQ(newest->path.filename(), "step-0000000360.ckpt");
  EXPECT_EQ(newest->console_bytes, 0);
}

}  // namespace
