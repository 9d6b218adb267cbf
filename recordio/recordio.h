// Fixed-column record I/O: record layouts such as "(/, A2, I6, 9I8)", files addressed by
// unit number, the console as a unit and the one fatal-error path, in one header for the
// programs (the free-form transfers are in free_form.h).
//
//   static const recordio::Layout kRunRecord("(/, A2, I6, 9I8)");
//   recordio::read(20, kRunRecord, tag, cover_fraction_switch, time_unit_code);
//   recordio::write(3, kRunRecord, tag, cover_fraction_switch, time_unit_code);
//
// Values are passed by reference: int, double, float and std::string (a character variable
// whose length is the string's size(), e.g. std::string tag(2, ' ')), spans of those, and
// ValueList for longer mixed lists. Reads fill the variables; writes take const references
// (and, for writes, string literals).
#pragma once

#include "recordio/errors.h"
#include "recordio/files.h"
#include "recordio/layout.h"
#include "recordio/transfer.h"
#include "recordio/values.h"
