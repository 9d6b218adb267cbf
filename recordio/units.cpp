// Units: opening and closing files by name, the console, and record-level input and output
// with Fortran sequential-file behaviour (an existing file is read from its start and cut
// off where the first write happens).
#include "recordio/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>

#include "recordio/console_text.h"
#include "recordio/errors.h"
#include "recordio/file_roles.h"
#include "recordio/files.h"
#include "recordio/message_text.h"
#include "recordio/output_folder.h"

namespace recordio {
namespace {

// Each stream gets a 1 MiB buffer. It is set right after the stream is opened, since setvbuf must
// come before any other operation on it.
constexpr std::size_t kFileBufferSize = 1 << 20;
// Console text waits until 65,536 bytes have gathered; a smaller amount goes out at an explicit
// flush or at exit.
constexpr std::size_t kConsoleFlushSize = 1 << 16;

// The one console state behind reading, writing and redirection. The redirection strings are
// borrowed, so they must outlive their use here, including the flush in the destructor. The line
// buffer is allocated by getline, hence std::free.
struct ConsoleState {
  const std::string* input = nullptr;  // redirected input, or standard input when null
  std::size_t input_pos = 0;
  std::string* output = nullptr;  // redirected output, or standard output when null
  std::string pending;            // console output not yet handed to standard output
  std::int64_t bytes_written = 0;  // every byte of console output so far
  char* line_buffer = nullptr;
  std::size_t line_capacity = 0;
  // Set when standard output is a UTF-8 terminal: the Big5 texts are shown converted.
  std::unique_ptr<Big5ToUtf8> converter;

  ~ConsoleState() {
    flush();
    std::free(line_buffer);
  }
  // Redirected output takes precedence and receives the bytes unconverted, even when a converter
  // is set.
  void flush() {
    if (pending.empty()) return;
    if (output != nullptr) {
      output->append(pending);
    } else if (converter != nullptr) {
      const std::string shown = converter->convert(pending);
      std::fwrite(shown.data(), 1, shown.size(), stdout);
      std::fflush(stdout);
    } else {
      std::fwrite(pending.data(), 1, pending.size(), stdout);
      std::fflush(stdout);
    }
    pending.clear();
  }
};

ConsoleState& console() {
  static ConsoleState state;
  return state;
}

// Open units by number. Destroyed at exit after the console state it may still write to,
// since it is created later; files are flushed and closed then.
std::map<int, std::unique_ptr<Unit>>& units() {
  // The result is not needed: the call makes the console state complete before the table does, and
  // statics are destroyed in reverse order.
  console();
  static std::map<int, std::unique_ptr<Unit>> table;
  return table;
}

// Holds the number and record count of the console; the text itself passes through ConsoleState.
// It is not in the table, so close_all() leaves its count alone.
Unit& console_unit() {
  static Unit unit(kConsole, "console", nullptr);
  return unit;
}

// Strips the blanks that pad a fixed-length name: "run.ctl   " becomes "run.ctl". Leading blanks
// stay, and a name of blanks becomes empty, which open_file refuses.
std::string trim_name(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

bool file_exists(const std::string& name) { return ::access(name.c_str(), F_OK) == 0; }

// The system's reason for `error`, starting lower-case ("no space left on device").
std::string system_reason(int error) {
  // The cast below is needed because tolower is undefined for negative char values.
  std::string reason = error == ENOENT ? "no such file" : std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

[[noreturn]] void fail_open(const std::string& name, int unit, int error) {
  throw FatalError("cannot open " + quote_input(name) + " on unit " + std::to_string(unit) + ": " +
                   system_reason(error));
}

// Errors that say the file may be read though it cannot be written.
bool only_writing_refused(int error) {
  return error == EACCES || error == EROFS || error == EPERM;
}

// Carries the stream from open_file to open(), where the new Unit takes over closing it.
struct OpenedFile {
  std::FILE* file = nullptr;
  bool read_only = false;
};

// An existing file opened as old or unknown keeps its contents ("r+b"); a new or missing one is
// created or emptied ("w+b"). A missing old file is refused before that choice, so kOld never
// creates anything.
OpenedFile open_file(const std::string& name, int unit, Status status) {
  if (name.empty()) fail_open(name, unit, ENOENT);
  const bool exists = file_exists(name);
  if (status == Status::kOld && !exists) fail_open(name, unit, ENOENT);
  OpenedFile opened;
  if (exists && status != Status::kNew) {
    opened.file = std::fopen(name.c_str(), "r+b");
    // Falls back to reading alone, so an input in a protected folder still opens. If that fails
    // too, its own errno is the one reported below.
    if (opened.file == nullptr && only_writing_refused(errno)) {
      opened.file = std::fopen(name.c_str(), "rb");
      opened.read_only = opened.file != nullptr;
    }
  } else {
    opened.file = std::fopen(name.c_str(), "w+b");
  }
  if (opened.file == nullptr) fail_open(name, unit, errno);
  std::setvbuf(opened.file, nullptr, _IOFBF, kFileBufferSize);
  return opened;
}

}  // namespace

// Flushing on construction puts the console lines that led to the error out before a handler can
// print the message.
FatalError::FatalError(const std::string& message) : std::runtime_error(message) {
  flush_console();
}

StopRun::StopRun(int code, std::string explanation)
    : std::runtime_error("STOP " + std::to_string(code)),
      code_(code),
      explanation_(std::move(explanation)) {
  flush_console();
}

Unit::Unit(int number, std::string name, std::FILE* file)
    : number_(number), name_(std::move(name)), file_(file) {}

// A failure of this fclose goes unreported, as a destructor should not throw. Call close_file()
// first to learn of one; it leaves file_ null, so nothing is closed twice.
Unit::~Unit() {
  if (file_ != nullptr) std::fclose(file_);
  std::free(line_buffer_);
}

// The view points into a buffer that the next read may overwrite, or into the redirected input
// string, so copy what must last longer.
bool Unit::next_record(std::string_view& line) {
  ssize_t length = -1;
  if (number_ == kConsole) {
    // A prompt still pending must be visible before the program waits for its answer.
    flush_console();
    ConsoleState& state = console();
    if (state.input != nullptr) {
      if (state.input_pos >= state.input->size()) return false;
      // With input "12\n34", the first call yields "12" and moves to position 3; the second finds
      // no line end, yields "34" and moves to 5, the size, so the third returns false.
      const std::size_t end = state.input->find('\n', state.input_pos);
      const std::size_t stop = end == std::string::npos ? state.input->size() : end;
      line = std::string_view(*state.input).substr(state.input_pos, stop - state.input_pos);
      state.input_pos = end == std::string::npos ? stop : end + 1;
    } else {
      length = ::getline(&state.line_buffer, &state.line_capacity, stdin);
      if (length < 0) return false;
      line = std::string_view(state.line_buffer, static_cast<std::size_t>(length));
    }
  } else {
    if (writing_ || file_ == nullptr) return false;  // nothing follows the records written
    length = ::getline(&line_buffer_, &line_capacity_, file_);
    if (length < 0) return false;
    line = std::string_view(line_buffer_, static_cast<std::size_t>(length));
  }
  // The line feed goes first, then one carriage return, so both "12\r\n" and "12\n" give "12". A
  // last line without a line end is still a record.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++records_;
  return true;
}

void Unit::fail_write(int error) const {
  throw WriteFailure("cannot write " + describe() + ": " + system_reason(error), name_);
}

// Runs at the first write. After reading three 10-byte records, ftell gives 30 even if the buffer
// has read ahead, and the file is cut to 30 bytes. Since writing_ is set first, the unit delivers
// no more records even if a step here fails.
void Unit::start_writing() {
  writing_ = true;
  // Sequential files end after the record written: cut off what followed the last read.
  const long position = std::ftell(file_);
  // The reopened stream starts afresh, so the position taken above is restored and the buffer set
  // again.
  if (read_only_) {
    std::FILE* reopened = std::freopen(name_.c_str(), "r+b", file_);
    if (reopened == nullptr) {
      const int error = errno;
      file_ = nullptr;  // freopen has closed it
      fail_write(error);
    }
    file_ = reopened;
    read_only_ = false;
    std::setvbuf(file_, nullptr, _IOFBF, kFileBufferSize);
    if (position > 0) std::fseek(file_, position, SEEK_SET);
  }
  std::fflush(file_);
  struct stat info {};
  const bool regular = ::fstat(::fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
  // Pipes and devices have no length to cut. For a regular file the fseek also serves as the
  // positioning call that stdio requires between reading and writing.
  if (position >= 0 && regular) {
    std::fseek(file_, position, SEEK_SET);
    if (::ftruncate(::fileno(file_), position) != 0) fail_write(errno);
  }
}

void Unit::write_record(std::string_view text, bool end_record) {
  if (number_ == kConsole) {  // console records are counted as lines read
    write_console(text);
    if (end_record) write_console("\r\n");
    return;
  }
  if (file_ == nullptr) fail_write(EBADF);  // closed after a failure
  if (!writing_) start_writing();
  ++records_;
  // Cleared so that an old errno is not reported as the cause; a failure that sets none is
  // reported as EIO.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  if (end_record) written = std::fwrite("\r\n", 1, 2, file_) == 2 && written;
  // Writes are buffered, so a full disk may show only at a later record or in close_file().
  if (!written || std::ferror(file_)) fail_write(errno != 0 ? errno : EIO);
}

// The pointer is dropped before anything can fail, so a second call does nothing and the
// destructor does not close the stream again. All steps run before the outcome is judged.
void Unit::close_file() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  errno = 0;
  const bool failed_before = std::ferror(file) != 0;
  const bool flushed = std::fflush(file) == 0;
  const int flush_error = errno;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  const int close_error = errno;
  if (flushed && closed && !failed_before) return;
  // Each step's errno was saved before the next could change it. If only an earlier write had
  // failed, both may be 0 and EIO is used.
  const int error = !flushed ? flush_error : close_error;
  fail_write(error != 0 ? error : EIO);
}

std::string Unit::describe() const {
  if (number_ == kConsole) return "console";
  return show_name(name_) + " (unit " + std::to_string(number_) + ")";
}

void Unit::fail_end_of_file(std::string_view context) const {
  const std::string where = number_ == kConsole
                                ? "the console"
                                : "unit " + std::to_string(number_) + " (" + show_name(name_) + ")";
  const std::string what = context.empty() ? std::string() : " (" + std::string(context) + ")";
  throw FatalError("end of file on " + where + " reading record " + std::to_string(records_ + 1) +
                   what);
}

std::string Unit::describe_record() const {
  if (number_ == kConsole) return describe() + " record " + std::to_string(records_);
  return record_place(number_, records_);
}

// The table owns the unit, so the reference ends when that number is closed or reopened.
Unit& unit_for_transfer(int unit) {
  if (unit == kConsole) return console_unit();
  auto& table = units();
  const auto found = table.find(unit);
  if (found == table.end()) throw FatalError("unit " + std::to_string(unit) + " is not open");
  return *found->second;
}

// Bytes are counted when queued and before any conversion, so the total does not depend on how the
// terminal shows them.
void write_console(std::string_view text) {
  ConsoleState& state = console();
  state.pending.append(text);
  state.bytes_written += static_cast<std::int64_t>(text.size());
  if (state.pending.size() >= kConsoleFlushSize) state.flush();
}

void open(int unit, std::string_view name, Status status) {
  if (unit == kConsole) return;
  // Closing first writes out what the old file on this number still holds; if that fails, the
  // exception leaves the new file untouched.
  close(unit);
  std::string file_name = trim_name(name);
  if (status != Status::kOld) file_name = output_file_name(file_name);
  // The role is claimed before opening, because opening as new empties an existing file: a refused
  // claim changes nothing on disk.
  claim_file_role(unit, file_name, status != Status::kOld);
  const OpenedFile file = open_file(file_name, unit, status);
  auto opened = std::make_unique<Unit>(unit, std::move(file_name), file.file);
  opened->set_opened_for_output(status != Status::kOld);
  if (file.read_only) opened->mark_read_only();
  units()[unit] = std::move(opened);
}

void close(int unit) {
  if (unit == kConsole) {
    flush_console();
    return;
  }
  auto& table = units();
  const auto found = table.find(unit);
  if (found == table.end()) return;
  // Taken out of the table before closing, so the number is free again even when close_file()
  // throws.
  const std::unique_ptr<Unit> closing = std::move(found->second);
  table.erase(found);
  closing->close_file();
}

// A failing file does not stop the others from being closed. The first failure, in order of unit
// number, is rethrown once the table is empty.
void close_all() {
  flush_console();
  auto& table = units();
  std::exception_ptr first_failure;
  for (auto& entry : table) {
    try {
      entry.second->close_file();
    } catch (...) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  table.clear();
  if (first_failure) std::rethrow_exception(first_failure);
}

// The setting belongs to the open unit; opening the number again starts without it.
void accept_non_finite_reals(int unit) { unit_for_transfer(unit).accept_non_finite_reals(); }

bool is_open(int unit) { return unit == kConsole || units().count(unit) != 0; }

// A number that is not open is no error here: it gives an empty name, and record_number() gives 0.
std::string unit_name(int unit) {
  if (unit == kConsole) return "console";
  const auto& table = units();
  const auto found = table.find(unit);
  return found == table.end() ? std::string() : found->second->name();
}

long record_number(int unit) {
  if (unit == kConsole) return console_unit().records();
  const auto& table = units();
  const auto found = table.find(unit);
  return found == table.end() ? 0 : found->second->records();
}

void redirect_console(const std::string* in, std::string* out) {
  ConsoleState& state = console();
  // Text already pending belongs to the old destination, so it goes out before the switch. Null
  // pointers restore the standard streams.
  state.flush();
  state.input = in;
  state.input_pos = 0;
  state.output = out;
}

void flush_console() { console().flush(); }

void show_console_as_utf8() {
  ConsoleState& state = console();
  state.flush();
  state.converter = std::make_unique<Big5ToUtf8>();
}

void skip_records(int unit, int count) {
  Unit& u = unit_for_transfer(unit);
  std::string_view line;
  for (int i = 0; i < count; ++i)
    if (!u.next_record(line)) u.fail_end_of_file();
}

// Needs an open file already cut to length. Setting writing_ keeps write_record from calling
// start_writing().
void Unit::resume_writing(long records) {
  writing_ = true;
  records_ = records;
  std::fseek(file_, 0, SEEK_END);
}

// Forces the output files to disk and records where each stands, for resume_output_unit(). An
// input opened as old is included only once it has been written to.
std::vector<OutputUnitState> sync_output_units() {
  std::vector<OutputUnitState> states;
  for (const auto& [number, unit] : units()) {
    if (!unit->opened_for_output() && !unit->writing()) continue;
    std::FILE* file = unit->file();
    OutputUnitState state{number, unit->name(), unit->writing(), unit->records(), 0};
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
      throw FatalError("cannot write " + unit->describe() + ": " + std::strerror(errno));
    }
    // Taken after the flush. A unit not yet written to keeps length 0, which resuming ignores.
    if (state.written) state.length = std::ftell(file);
    states.push_back(std::move(state));
  }
  return states;
}

// A file not yet written is simply opened again, with its records counted from 0. A written one is
// cut back: if it stood at 5,000 bytes and grew to 5,200, the last 200 go and writing continues at
// 5,000.
void resume_output_unit(const OutputUnitState& state) {
  if (!state.written) {
    open(state.unit, state.name, Status::kUnknown);
    return;
  }
  close(state.unit);
  claim_file_role(state.unit, state.name, true);
  std::FILE* file = std::fopen(state.name.c_str(), "r+b");
  if (file == nullptr) fail_open(state.name, state.unit, errno);
  if (::ftruncate(::fileno(file), static_cast<off_t>(state.length)) != 0) {
    const int error = errno;
    std::fclose(file);
    throw FatalError("cannot cut " + quote_input(state.name) + " back to " +
                     std::to_string(state.length) + " bytes: " + std::strerror(error));
  }
  std::setvbuf(file, nullptr, _IOFBF, kFileBufferSize);
  auto unit = std::make_unique<Unit>(state.unit, state.name, file);
  unit->set_opened_for_output(true);
  unit->resume_writing(state.records);
  units()[state.unit] = std::move(unit);
}

std::int64_t console_bytes_written() { return console().bytes_written; }

// Adds to the count, so the total also covers the earlier part of a continued run.
void count_earlier_console_bytes(std::int64_t bytes) { console().bytes_written += bytes; }

}  // namespace recordio
