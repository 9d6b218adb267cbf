// Placeholder so that the program links while the entry is written; replaced by it.
#include "sheetflow/run/entry.h"
#include "sheetflow/setup/setup.h"
namespace sheetflow {
void run_sheetflow() {}
void run_setup(Model&) {}
}  // namespace sheetflow
