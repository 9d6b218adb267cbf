#include "sheetflow/checkpoint/stop_signal.h"

#include <cstring>

namespace sheetflow {
namespace {

// A signal handler can reach nothing but a static: the one piece of process-wide state here.
volatile std::sig_atomic_t g_received = 0;

extern "C" void note_stop_signal(int signal) {
  if (g_received == 0) g_received = signal;
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
  g_received = 0;
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // Writes and reads under way go on: the step ends normally and the flag is read after it.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previous_term_);
  sigaction(SIGINT, &action, &previous_int_);
}

StopSignalWatch::~StopSignalWatch() {
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGINT, &previous_int_, nullptr);
}

int StopSignalWatch::received() const { return g_received; }

const char* signal_name(int signal) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return "a signal";
}

}  // namespace sheetflow
