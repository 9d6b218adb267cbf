// Walks a layout program for one transfer statement: hands out the data descriptor for each
// value in turn, applies the positioning descriptors (X, T, /, $, literals) to the record on
// the way, reverts to the last top-level group when the layout is used up, and after the
// last value goes on up to the next data descriptor or the end of the layout.
#pragma once

#include <array>

#include "recordio/errors.h"
#include "recordio/layout_program.h"

namespace recordio {

// Record is the reader's or the writer's record; it provides skip(n), tab(n), end_record(),
// literal(text) and keep_open().
template <class Record>
class LayoutWalker {
 public:
  LayoutWalker(const LayoutProgram& program, Record& record) : program_(program), record_(record) {}

  // The data descriptor that converts the next value.
  const Op& next_data() {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return *current_;
    }
    for (;;) {
      if (pc_ == program_.ops.size()) {
        revert();
        continue;
      }
      const Op& op = program_.ops[pc_];
      if (op.is_data()) {
        ++pc_;
        current_ = &op;
        repeats_left_ = op.repeat - 1;
        return op;
      }
      step(op);
    }
  }

  // After the last value: processes descriptors up to the next data descriptor or the end.
  void finish() {
    if (repeats_left_ > 0) return;
    while (pc_ < program_.ops.size()) {
      const Op& op = program_.ops[pc_];
      if (op.is_data()) return;
      step(op);
    }
  }

  int scale() const { return scale_; }

 private:
  struct Frame {
    std::size_t begin;
    int left;
  };

  void step(const Op& op) {
    switch (op.kind) {
      case OpKind::kGroupBegin:
        if (depth_ == frames_.size()) throw FatalError("record layout nested too deeply");
        frames_[depth_++] = {pc_, op.repeat};
        ++pc_;
        return;
      case OpKind::kGroupEnd: {
        Frame& frame = frames_[depth_ - 1];
        if (--frame.left > 0) {
          pc_ = frame.begin + 1;
          return;
        }
        --depth_;
        ++pc_;
        return;
      }
      case OpKind::kScale:
        scale_ = op.width;
        break;
      case OpKind::kSkip:
        record_.skip(op.width);
        break;
      case OpKind::kTab:
        record_.tab(op.width);
        break;
      case OpKind::kRecordEnd:
        record_.end_record();
        break;
      case OpKind::kKeepOpen:
        record_.keep_open();
        break;
      case OpKind::kLiteral:
        record_.literal(op.text);
        break;
      default:
        break;
    }
    ++pc_;
  }

  // The layout is used up and values remain: a new record, resuming at the last top-level
  // group with its repeat count (or at the start).
  void revert() {
    if (!program_.has_data) {
      throw FatalError("record layout \"" + program_.text + "\" has no field for the values");
    }
    record_.end_record();
    pc_ = static_cast<std::size_t>(program_.reversion_start);
    depth_ = 0;
  }

  const LayoutProgram& program_;
  Record& record_;
  std::size_t pc_ = 0;
  const Op* current_ = nullptr;
  int repeats_left_ = 0;
  int scale_ = 0;
  std::array<Frame, 32> frames_{};
  std::size_t depth_ = 0;
};

}  // namespace recordio
