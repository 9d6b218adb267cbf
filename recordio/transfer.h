// Fixed-column transfers: one read or write statement applies a layout to a list of values,
// record by record (transfer.cpp).
#pragma once

#include <span>

#include "recordio/layout.h"
#include "recordio/values.h"

namespace recordio {

namespace detail {
void read_refs(int unit, const Layout& layout, std::span<const ValueRef> refs);
void write_refs(int unit, const Layout& layout, std::span<const ConstValueRef> refs);
void write_list(int unit, const Layout& layout, const OutputList& list);
}  // namespace detail

// Reads one statement: as many records as the layout and the values need.
template <class... Items>
void read(int unit, const Layout& layout, Items&&... items) {
  const ValueRef refs[] = {detail::to_ref(items)..., ValueRef(static_cast<int*>(nullptr))};
  detail::read_refs(unit, layout, std::span<const ValueRef>(refs, sizeof...(Items)));
}
inline void read(int unit, const Layout& layout, const ValueList& list) {
  detail::read_refs(unit, layout, list.refs());
}
inline void read(int unit, const Layout& layout, ValueList& list) {
  detail::read_refs(unit, layout, list.refs());
}

// Writes one statement: as many records as the layout and the values need.
template <class... Items>
void write(int unit, const Layout& layout, const Items&... items) {
  const ConstValueRef refs[] = {detail::to_cref(items)...,
                                ConstValueRef(static_cast<const int*>(nullptr))};
  detail::write_refs(unit, layout, std::span<const ConstValueRef>(refs, sizeof...(Items)));
}
inline void write(int unit, const Layout& layout, const OutputList& list) {
  detail::write_list(unit, layout, list);
}

}  // namespace recordio
