#include "sheetflow/kriging/console_dialogue.h"

#include <string>

#include "recordio/free_form.h"
#include "recordio/recordio.h"

namespace sheetflow {
namespace {

using recordio::kConsole;

// Reads one reply with `layout`; an input that has ended is reported as a failure of the
// dialogue named by `question`, not as a plain end of file.
void read_reply(const recordio::Layout& layout, std::string& reply, const char* question) {
  try {
    recordio::read(kConsole, layout, reply);
  } catch (const recordio::FatalError& error) {
    throw recordio::FatalError(std::string("variogram fit: no reply to \"") + question +
                               "\" on the console (standard input): " + error.what());
  }
}

}  // namespace

void wait_for_return() {
  static const recordio::Layout kReturnReply("(A80)");
  recordio::write_free(kConsole, "  Hit <return> to continue.");
  std::string reply(80, ' ');
  read_reply(kReturnReply, reply, "Hit <return> to continue.");
}

bool user_stops_diverging_iteration() {
  static const recordio::Layout kYesNoReply("(A1)");
  recordio::write_free(kConsole, "The Newton method iteration may be diverging,");
  recordio::write_free(kConsole, "   Do you wish to continue (enter \"yes\" or \"no\")");
  std::string reply(1, ' ');
  read_reply(kYesNoReply, reply, "Do you wish to continue");
  return reply[0] == 'n';
}

}  // namespace sheetflow
