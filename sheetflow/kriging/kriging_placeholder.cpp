// Placeholder so that the program links while the kriging is written; replaced by it.
#include "recordio/recordio.h"
#include "sheetflow/kriging/kriged_rain.h"
namespace sheetflow {
void build_kriged_rain(Model&) { throw recordio::FatalError("kriged rainfall is not available"); }
}  // namespace sheetflow
