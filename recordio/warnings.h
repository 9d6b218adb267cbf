// Warnings: input that is accepted but almost surely not what the user meant. Each is one
// line on standard error ("sheetflow: warning: ..."); none changes an output file or the
// console. The lines issued are kept for the run summary.
#pragma once

#include <string>
#include <vector>

namespace recordio {

// The program name that starts every warning line ("sheetflow").
void set_program_name(const std::string& name);

// Prints one warning line on standard error (after the console output so far) and keeps it.
void warn(const std::string& message);

// The warnings issued so far, without the program prefix, in the order issued.
const std::vector<std::string>& warnings_issued();

// Takes up, without printing them, warnings that an earlier part of the same run issued (a
// run continued from a checkpoint), so that its summary lists them.
void keep_earlier_warnings(const std::vector<std::string>& messages);

// Forgets the warnings issued (tests that run a program twice in one process).
void clear_warnings();

}  // namespace recordio
