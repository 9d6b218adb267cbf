// One input file of a whole program run replaced by the fuzzer's bytes: FUZZ_PROGRAM picks
// the program (1 sheetflow up to its time loop, 2 gridprep, 3 dikeprep), FUZZ_CASE the
// acceptance case whose other inputs stay as they are, FUZZ_OVERLAY (optional) a folder of
// files that change or add to the case's, FUZZ_FILE the file that is replaced.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"

#if FUZZ_PROGRAM == 1
#include "recordio/file_roles.h"
#include "sheetflow/run/driver.h"
#include "sheetflow/run/entry.h"
#elif FUZZ_PROGRAM == 2
#include "gridprep/gridprep.h"
#else
#include "dikeprep/dikeprep.h"
#endif

namespace {

const char* const kCase = FUZZ_CASE;
const char* const kFile = FUZZ_FILE;
#ifdef FUZZ_OVERLAY
const char* const kOverlay = FUZZ_OVERLAY;
#else
const char* const kOverlay = "";
#endif

// The console answers of the case, or blank lines where it has none.
std::string case_reply() {
  for (const char* name : {"gridprep.reply", "sheetflow.reply"}) {
    std::ifstream in(std::string(kCase) + "/" + name, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
  }
  return std::string(1000, '\n');
}

void run_program() {
#if FUZZ_PROGRAM == 1
  const recordio::FileRoleCheck file_roles;
  const auto model = std::make_unique<sheetflow::Model>();
  sheetflow::open_run(*model, sheetflow::RunOptions{});
  sheetflow::prepare_steps(*model);
#elif FUZZ_PROGRAM == 2
  gridprep::run_gridprep();
#else
  dikeprep::run_dikeprep();
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_case_copy(kCase, kOverlay);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string reply = case_reply();
  fuzz::write_input(kFile, data, size);
  fuzz::run_reported(reply, run_program);
  return 0;
}
