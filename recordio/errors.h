// The failures that end a program, each shown by main as one line on standard error.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace recordio {

// A failure that ends the program: thrown where it is found, caught only in main, which
// prints what() as one line on standard error and exits with a non-zero status. Building
// one flushes the console, so that what the program printed comes before the message.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message);
};

// A write, flush or close of an output file that the system refused (a full disk, a
// read-only file system, a file size limit): what() is "cannot write <file> (unit N):
// <reason>"; file() is the file's name, for the run summary.
class WriteFailure : public FatalError {
 public:
  WriteFailure(const std::string& message, std::string file)
      : FatalError(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// A run that cannot go on because its computation failed (a depth that is no longer a
// number), not because of a file: main shows the message as a sentence of its own,
// "sheetflow: the run became unstable ...", with the exit status of a FatalError.
class ComputationFailure : public FatalError {
 public:
  using FatalError::FatalError;
};

// The program's own stop with a code ("STOP 3000"): main shows "STOP nnnn" on standard
// error, then `explanation` (what the code means for this run and what to check, in English)
// and exits with a non-zero status. Building one flushes the console, as FatalError.
class StopRun : public std::runtime_error {
 public:
  explicit StopRun(int code, std::string explanation = {});
  int code() const { return code_; }
  const std::string& explanation() const { return explanation_; }

 private:
  int code_;
  std::string explanation_;
};

}  // namespace recordio
