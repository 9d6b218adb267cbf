// The number of threads the sweeps use: --threads when given, else SHEETFLOW_THREADS from the
// environment, else every core of the machine. The count never changes an output.
#pragma once

#include "sheetflow/run_options.h"

namespace sheetflow {

inline constexpr const char* kThreadsVariable = "SHEETFLOW_THREADS";

// `options.threads` when positive, else the environment value `env` (null when unset), else
// `cores`. An environment value that is not a whole number from 1 up is ignored with a
// warning line on standard error.
int thread_count(const RunOptions& options, const char* env, int cores);

// The same with the process environment and the cores the machine has.
int thread_count(const RunOptions& options);

}  // namespace sheetflow
