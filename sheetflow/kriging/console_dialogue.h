// The user's part in the variogram fit: the return key after a page of the interval
// listing, and the yes/no answer when the Newton iteration seems to diverge. Replies come
// from the console (standard input), so they can be given from a file; the end of the input
// during the dialogue ends the run with a FatalError.
#pragma once

namespace sheetflow {

// Shows "Hit <return> to continue." and reads one reply line, whose text is ignored.
void wait_for_return();

// Asks whether the diverging iteration should go on; true when the reply's first character
// is a lower-case n (only that ends the iteration: "No" and "NO" go on).
bool user_stops_diverging_iteration();

}  // namespace sheetflow
