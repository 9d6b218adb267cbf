/*
 * Brings a stopped run back: restore_run picks a checkpoint, loads its state, compares the files
 * on disk with the record found in it, and then reopens them. The checks throw FatalError while
 * the files are still untouched. The steps that cut outputs back and delete later checkpoints
 * cannot be undone, so they must stay after the last check.
 */
#include "sheetflow/checkpoint/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "recordio/file_roles.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"
#include "recordio/warnings.h"
#include "sheetflow/checkpoint/checkpoint_file.h"
#include "sheetflow/checkpoint/run_checkpoints.h"

namespace sheetflow {
namespace {

std::string quoted(const std::string& name) { return recordio::quote_input(name); }

// The checkpoint named, or the newest in the folder that passes its checks; an older one is
// taken, with a warning, when a newer one is damaged (a crash while it was being written).
std::unique_ptr<VerifiedCheckpoint> choose_checkpoint(const RunOptions& options) {
  // A checkpoint named in the options is the only one tried: its refusal goes straight to the
  // caller, with no fall back to an older one.
  if (!options.restart_from.empty()) {
    return std::make_unique<VerifiedCheckpoint>(options.restart_from);
  }
  const std::vector<std::string> paths = list_checkpoints();
  if (paths.empty()) {
    throw recordio::FatalError("no checkpoint to restart from: the folder \"" +
                               std::string(kCheckpointFolder) + "\" holds none");
  }
  std::string refusals;
  // The list runs from the highest step down, so the first file that passes is the newest good
  // one. Only the checks made on opening are covered here; a state that load_run_state refuses
  // later ends the restart.
  for (const std::string& path : paths) {
    try {
      return std::make_unique<VerifiedCheckpoint>(path);
    } catch (const recordio::FatalError& refused) {
      recordio::warn(std::string(refused.what()) + "; trying an older one");
      // Overwritten on each pass, so after the loop it holds the refusal of the oldest file.
      refusals = refused.what();
    }
  }
  throw recordio::FatalError("no usable checkpoint in \"" + std::string(kCheckpointFolder) +
                             "\": the oldest, " + refusals);
}

void check_inputs(const CheckpointRecord& record, const std::string& path) {
  for (const InputFileRecord& input : record.inputs) {
    const auto now = fingerprint_file(input.name);
    const std::string head = "the input " + quoted(input.name) + " ";
    const std::string tail = " checkpoint " + quoted(path) + " was made from";
    if (!now) throw recordio::FatalError(head + "cannot be read; it is one of the files" + tail);
    if (now->size != input.size) {
      throw recordio::FatalError(head + "has changed: it holds " + std::to_string(now->size) +
                                 " bytes, the one" + tail + " " + std::to_string(input.size));
    }
    if (now->hash != input.hash) {
      throw recordio::FatalError(head + "has changed: its bytes differ from the one" + tail);
    }
  }
}

void check_outputs(const CheckpointRecord& record, const std::string& path) {
  for (const recordio::OutputUnitState& output : record.outputs) {
    if (!output.written) continue;
    struct stat info {};
    if (::stat(output.name.c_str(), &info) != 0) {
      throw recordio::FatalError("the output " + quoted(output.name) + " that checkpoint " +
                                 quoted(path) + " continues is missing");
    }
    // A longer file is accepted, since the run may have gone on after the checkpoint: with 5000
    // bytes recorded, 8000 pass and are cut back later, while 4000 are refused.
    if (info.st_size < output.length) {
      throw recordio::FatalError("the output " + quoted(output.name) + " holds " +
                                 std::to_string(info.st_size) + " bytes, fewer than the " +
                                 std::to_string(output.length) + " checkpoint " + quoted(path) +
                                 " continues from: it was changed after the checkpoint");
    }
  }
}

}  // namespace

RestartPoint restore_run(Model& model) {
  // Must outlive `state`, which reads from the mapped file.
  const std::unique_ptr<VerifiedCheckpoint> checkpoint = choose_checkpoint(model.options);
  RestartPoint point{checkpoint->path(), {}};
  StateReader state = checkpoint->state();
  // The model is overwritten before the files are checked, so after a throw from here on it must
  // not be run.
  load_run_state(state, point.record, model);
  if (point.record.step != checkpoint->header().step) {
    throw recordio::FatalError("checkpoint " + quoted(point.path) +
                               " is damaged: its header and its state name different steps");
  }
  check_inputs(point.record, point.path);
  check_outputs(point.record, point.path);

  // Everything is checked: from here on files change.
  for (const InputFileRecord& input : point.record.inputs) {
    recordio::claim_file_role(input.unit, input.name, false);
  }
  for (const recordio::OutputUnitState& output : point.record.outputs) {
    recordio::resume_output_unit(output);
  }
  // Checkpoints of later steps describe outputs that have just been cut back: left in place,
  // a later restart would take one of them and refuse the shorter outputs.
  const std::string continued_from = checkpoint_path(point.record.step);
  for (const std::string& path : list_checkpoints()) {
    // Comparing the names as text orders them by step because the number is padded to ten digits:
    // continuing from step 120 removes step-0000000240 and keeps step-0000000120.
    if (path > continued_from) ::unlink(path.c_str());
  }
  recordio::keep_earlier_warnings(point.record.warnings);
  recordio::count_earlier_console_bytes(point.record.console_bytes);
  return point;
}

}  // namespace sheetflow
