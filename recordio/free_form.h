// Free-form (list-directed) transfers, for the files and the console answers that the
// programs read and write value by value rather than in fixed columns: the values go to and
// from variables as recordio.h's fixed-column transfers take them.
#pragma once

#include <span>
#include <string_view>

#include "recordio/recordio.h"

namespace recordio {

// The outcome of a quiet read (try_read_free): values read, the end of the file, or a value
// that does not convert.
enum class ReadStatus { kOk, kEnd, kBadValue };

namespace detail {
ReadStatus read_free_refs(int unit, std::span<const ValueRef> refs, bool quiet,
                          std::string_view context = {});
void write_free_refs(int unit, std::span<const ConstValueRef> refs);
}  // namespace detail

// Free-form (list-directed) input: blanks, commas and line ends separate values, r*v
// repeats, a slash ends the read; the next read starts on a new line.
template <class... Items>
void read_free(int unit, Items&&... items) {
  const ValueRef refs[] = {detail::to_ref(items)..., ValueRef(static_cast<int*>(nullptr))};
  detail::read_free_refs(unit, std::span<const ValueRef>(refs, sizeof...(Items)), false);
}
// The same, with `context` (e.g. "raster row 3 of 11") named in the message when the file
// ends or a value does not convert.
template <class... Items>
void read_free_in(int unit, std::string_view context, Items&&... items) {
  const ValueRef refs[] = {detail::to_ref(items)..., ValueRef(static_cast<int*>(nullptr))};
  detail::read_free_refs(unit, std::span<const ValueRef>(refs, sizeof...(Items)), false, context);
}
// The same as read_free, but the end of the file or a value that does not convert is returned
// instead of ending the program (for readers that stop quietly at the end of a file).
template <class... Items>
ReadStatus try_read_free(int unit, Items&&... items) {
  const ValueRef refs[] = {detail::to_ref(items)..., ValueRef(static_cast<int*>(nullptr))};
  return detail::read_free_refs(unit, std::span<const ValueRef>(refs, sizeof...(Items)), true);
}

// Free-form output: one record beginning with a blank, items separated by blanks
// (two adjacent texts are not separated), numbers in fixed widths by kind: integers in 11
// columns, 64-bit reals with 17 significant digits in 25, 32-bit reals with 9 in 16.
template <class... Items>
void write_free(int unit, const Items&... items) {
  const ConstValueRef refs[] = {detail::to_cref(items)...,
                                ConstValueRef(static_cast<const int*>(nullptr))};
  detail::write_free_refs(unit, std::span<const ConstValueRef>(refs, sizeof...(Items)));
}

// One row of an ASCII raster (`context` names it in messages, e.g. "raster row 3 of 11"):
// its values separated by blanks on one record, or on several whose values end where the row
// ends. Refused with the record and the row: a row with more or fewer values than
// values.size(), a comma (a decimal comma or a comma separator), a value that does not
// convert; the file ending inside the rows.
void read_raster_row(int unit, std::string_view context, std::span<float> values);
void read_raster_row(int unit, std::string_view context, std::span<int> values);

}  // namespace recordio
