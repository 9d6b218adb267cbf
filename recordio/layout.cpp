// Layout parsing (being written).
#include "recordio/recordio.h"
