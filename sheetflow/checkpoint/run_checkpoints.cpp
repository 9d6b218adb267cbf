/*
 * Decides after a step whether a checkpoint is due and gathers what goes into it. When due() says
 * yes, write() records the outputs, console, warnings and inputs and passes them with the model to
 * write_checkpoint_file. The two share last_written_ and the signal watch: write() restarts the
 * interval, and leaves by an exception once a stop signal has come. fingerprint_file also serves
 * the restart, which compares fresh results with the recorded ones.
 */
#include "sheetflow/checkpoint/run_checkpoints.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/failure.h"
#include "recordio/file_roles.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"
#include "sheetflow/checkpoint/checkpoint_file.h"

namespace sheetflow {

bool checkpoints_wanted(const RunOptions& options) {
  return options.checkpoint_every_s > 0.0 || !options.checkpoint_at_s.empty() || options.restart;
}

RunCheckpoints::RunCheckpoints(const RunOptions& options, double simulated_now_s)
    : active_(checkpoints_wanted(options)),
      quiet_(options.quiet),
      every_s_(options.checkpoint_every_s),
      last_written_(Clock::now()) {
  if (!active_) return;
  for (const double t : options.checkpoint_at_s) {
    // Times already reached are dropped: a run continued at 3600 s with 1800, 3600 and 7200 asked
    // for keeps only 7200.
    if (t > simulated_now_s) at_s_.push_back(t);
  }
  std::sort(at_s_.begin(), at_s_.end());
  signals_.emplace();
}

bool RunCheckpoints::due(double simulated_end_s) {
  if (signals_ && signals_->received() != 0) return true;
  bool due = false;
  // Takes out every time the step has passed, so a step ending at 700 s with 600 and 660 waiting
  // gives one checkpoint, not two. This relies on the ascending order.
  while (!at_s_.empty() && at_s_.front() <= simulated_end_s) {
    at_s_.erase(at_s_.begin());
    due = true;
  }
  if (due) return true;
  // Counts wall-clock time since the last write, whatever caused it, or since construction when
  // there was none.
  return every_s_ > 0.0 &&
         std::chrono::duration<double>(Clock::now() - last_written_).count() >= every_s_;
}

void RunCheckpoints::write(const Model& model, double simulated_end_s, int rain_first_layer) {
  const Clock::time_point started = Clock::now();
  // Hashing reads every input in full, so it is done once; an input edited after that no longer
  // matches its record and is refused at restart.
  if (!inputs_) inputs_ = record_input_files();
  CheckpointRecord record;
  record.step = model.driver.step;
  record.simulated_s = simulated_end_s;
  record.rain_first_layer = rain_first_layer;
  // The outputs go to the disk first: the checkpoint must never name bytes that a crash
  // could still lose.
  record.outputs = recordio::sync_output_units();
  recordio::flush_console();
  record.console_bytes = recordio::console_bytes_written();
  record.warnings = recordio::warnings_issued();
  record.inputs = *inputs_;
  const WrittenCheckpoint written = write_checkpoint_file(
      record.step, simulated_end_s,
      [&](StateWriter& w) { save_run_state(w, record, model); });
  // Taken after the write, so a slow write does not shorten the next interval.
  last_written_ = Clock::now();
  const double seconds = std::chrono::duration<double>(last_written_ - started).count();

  // Asked again here, so a signal that arrived during the write also stops the run, with its
  // checkpoint already written.
  const int signal = signals_ ? signals_->received() : 0;
  if (signal != 0) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "stopped by %s at step %d (simulated %.0f s) after writing %s; continue "
                  "with --restart",
                  signal_name(signal), record.step, simulated_end_s, written.path.c_str());
    throw flood_cli::RunCheckpointed(line);
  }
  if (quiet_) return;
  std::fprintf(stderr, "sheetflow: checkpoint %s at step %d (simulated %.0f s): %.1f MB in %.2f s\n",
               written.path.c_str(), record.step, simulated_end_s,
               static_cast<double>(written.bytes) / 1e6, seconds);
  std::fflush(stderr);
}

std::optional<FileFingerprint> fingerprint_file(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<unsigned char> buffer(std::size_t{1} << 20);
  StreamHash hash;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    hash.add(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  // The size is the count of bytes hashed, so both figures describe the same read even if the file
  // is growing.
  return FileFingerprint{static_cast<std::int64_t>(hash.bytes()), hash.value()};
}

std::vector<InputFileRecord> record_input_files() {
  std::vector<InputFileRecord> inputs;
  for (const recordio::InputFileOpened& input : recordio::input_files_opened()) {
    const auto print = fingerprint_file(input.name);
    if (!print) {
      throw recordio::FatalError("cannot read the input " + recordio::quote_input(input.name) +
                                 " to record it in a checkpoint: " + std::strerror(errno));
    }
    inputs.push_back({input.unit, input.name, print->size, print->hash});
  }
  return inputs;
}

}  // namespace sheetflow
