// The number of threads the sweeps use: --threads when given, else SHEETFLOW_THREADS from the
// environment, else every core the process may run on (its CPU affinity, which taskset, cgroup
// cpusets and batch schedulers narrow, rather than every core of the machine). The count never
// changes an output.
#pragma once

#include <string>

#include "sheetflow/run_options.h"

namespace sheetflow {

inline constexpr const char* kThreadsVariable = "SHEETFLOW_THREADS";

// `options.threads` when positive, else the environment value `env` (null when unset), else
// `cores`. An environment value that is not a whole number from 1 up is ignored with a
// warning line on standard error; a count asked for (by the option or the environment) that
// is larger than `cores` is kept, with a warning line.
int thread_count(const RunOptions& options, const char* env, int cores);

// The same with the process environment and the cores the process may run on.
int thread_count(const RunOptions& options);

// The cores the process may run on: the CPUs of its affinity mask, else (where the mask
// cannot be read) the machine's count; 0 when neither is known.
int available_cores();

// Checks the text of --threads: empty when it is a whole number from 0 up, else the message
// to refuse it with.
std::string threads_option_error(const std::string& text);

}  // namespace sheetflow
