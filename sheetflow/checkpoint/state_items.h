// How each kind of model member goes into the checkpoint stream and comes back: its bounds
// first, then its values, so that loading gives an array of the same shape and contents.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "recordio/grid.h"
#include "sheetflow/checkpoint/state_archive.h"
#include "sheetflow/face_grid.h"
#include "sheetflow/face_values.h"

namespace sheetflow::checkpoint_items {

using recordio::Array1;
using recordio::Grid2;
using recordio::Grid3;

// Plain values and structs of plain values (RunControl) as their bytes.
template <class T>
  requires std::is_trivially_copyable_v<T>
void save(StateWriter& w, const T& v) {
  w.value(v);
}
template <class T>
  requires std::is_trivially_copyable_v<T>
void load(StateReader& r, T& v) {
  v = r.value<T>();
}

inline void save(StateWriter& w, const std::string& s) { w.text(s); }
inline void load(StateReader& r, std::string& s) { s = r.text(); }

template <class T>
void save(StateWriter& w, const std::vector<T>& v) {
  // The count goes first, as 64 bits, because load must size the vector before it can read the
  // items.
  w.value(static_cast<std::uint64_t>(v.size()));
  for (const T& item : v) save(w, item);
}
template <class T>
void load(StateReader& r, std::vector<T>& v) {
  const auto n = r.value<std::uint64_t>();
  // Items may vary in length, so each is counted as a single byte: a count above the number of
  // bytes left is refused before the vector allocates.
  r.check_count(n, 1);
  v.assign(static_cast<std::size_t>(n), T());
  for (T& item : v) load(r, item);
}

template <class T>
void save(StateWriter& w, const Array1<T>& v) {
  // Both bounds are kept, not just the length, so that the same indices are valid after loading.
  w.value(v.lo());
  w.value(v.hi());
  // Elements that are not trivially copyable may own memory elsewhere, so they go one by one
  // through their own save; the rest go as one block.
  if constexpr (std::is_trivially_copyable_v<T>) {
    w.bytes(v.data(), sizeof(T) * static_cast<std::size_t>(v.size()));
  } else {
    for (int i = v.lo(); i <= v.hi(); ++i) save(w, v(i));
  }
}
template <class T>
void load(StateReader& r, Array1<T>& v) {
  const int lo = r.value<int>();
  const int hi = r.value<int>();
  // Widened to 64 bits before subtracting, so that extreme bounds cannot overflow int. Bounds 0
  // and 5 give 6 elements; hi below lo, such as 1 and 0, gives none.
  const auto n = static_cast<std::uint64_t>(hi >= lo ? static_cast<std::int64_t>(hi) - lo + 1 : 0);
  r.check_count(n, std::is_trivially_copyable_v<T> ? sizeof(T) : 4);
  v.resize(lo, hi);
  if constexpr (std::is_trivially_copyable_v<T>) {
    r.bytes(v.data(), sizeof(T) * static_cast<std::size_t>(v.size()));
  } else {
    for (int i = v.lo(); i <= v.hi(); ++i) load(r, v(i));
  }
}

template <class T>
void save(StateWriter& w, const Grid2<T>& g) {
  for (const int bound : {g.lo1(), g.hi1(), g.lo2(), g.hi2()}) w.value(bound);
  w.bytes(g.data(), sizeof(T) * g.size());
}
template <class T>
void load(StateReader& r, Grid2<T>& g) {
  int b[4];
  for (int& bound : b) bound = r.value<int>();
  // Bounds 0 .. 12 by 0 .. 7 give 13 * 8 = 104 elements to check before the grid is resized.
  const std::int64_t n1 = b[1] >= b[0] ? std::int64_t{b[1]} - b[0] + 1 : 0;
  const std::int64_t n2 = b[3] >= b[2] ? std::int64_t{b[3]} - b[2] + 1 : 0;
  r.check_count(static_cast<std::uint64_t>(n1) * static_cast<std::uint64_t>(n2), sizeof(T));
  g.resize(b[0], b[1], b[2], b[3]);
  r.bytes(g.data(), sizeof(T) * g.size());
}

// A stack of cell arrays over k, of which only the layers k >= first are kept: the run reads
// no earlier layer after the step the checkpoint was taken at. Loading leaves the earlier
// layers zero.
inline void save_from_layer(StateWriter& w, const Grid3<double>& g, int first) {
  for (const int bound : {g.lo1(), g.hi1(), g.lo2(), g.hi2(), g.lo3(), g.hi3()}) w.value(bound);
  // A first beyond the last layer becomes hi3 + 1, which keeps no layer: with layers 0 .. 10, 14
  // becomes 11. One below lo3 keeps them all.
  first = std::clamp(first, g.lo3(), g.hi3() + 1);
  w.value(first);
  const std::size_t layer = static_cast<std::size_t>(g.hi1() - g.lo1() + 1) *
                            static_cast<std::size_t>(g.hi2() - g.lo2() + 1);
  // Relies on k being the slowest index in memory, so that the dropped layers are one leading
  // stretch. With 3 by 4 cells, lo3 = 0 and first = 2, a layer is 12 values and 24 are skipped.
  const std::size_t skipped = layer * static_cast<std::size_t>(first - g.lo3());
  w.bytes(g.data() + skipped, sizeof(double) * (g.size() - skipped));
}
inline void load_from_layer(StateReader& r, Grid3<double>& g) {
  int b[6];
  for (int& bound : b) bound = r.value<int>();
  const int first = r.value<int>();
  std::uint64_t count = 1;
  for (int d = 0; d < 3; ++d) {
    const std::int64_t n = b[2 * d + 1] >= b[2 * d] ? std::int64_t{b[2 * d + 1]} - b[2 * d] + 1 : 0;
    count *= static_cast<std::uint64_t>(n);
  }
  r.check_count(count, sizeof(double));
  // An empty grid has no values in the stream; the result is a default grid, without the bounds
  // just read.
  if (count == 0) {
    g = Grid3<double>();
    return;
  }
  // One past the last layer is valid and means that no layer was kept. Within this range the
  // skipped part never exceeds the grid, so the read below stays inside it.
  if (first < b[4] || first > b[5] + 1) r.fail("keeps rain layers from " + std::to_string(first) + ", outside its bounds");
  // The zero fill matters: the read below covers only the layers from first on.
  g.resize(b[0], b[1], b[2], b[3], b[4], b[5], 0.0);
  const std::size_t layer = static_cast<std::size_t>(b[1] - b[0] + 1) *
                            static_cast<std::size_t>(b[3] - b[2] + 1);
  const std::size_t skipped = layer * static_cast<std::size_t>(first - b[4]);
  r.bytes(g.data() + skipped, sizeof(double) * (g.size() - skipped));
}

template <class T>
void save(StateWriter& w, const FacePlane<T>& f) {
  w.value(static_cast<int>(f.kind()));
  w.value(f.lattice_hi1());
  w.value(f.lattice_hi2());
  save(w, f.slots());
}
template <class T>
void load(StateReader& r, FacePlane<T>& f) {
  const int kind = r.value<int>();
  const int hi1 = r.value<int>();
  const int hi2 = r.value<int>();
  // Loaded into a local grid first, so that the shape can be compared with the lattice before f
  // changes.
  Grid2<T> slots;
  load(r, slots);
  // The lattice runs to 2 * ncols + 3 by 2 * nrows + 3 and the slots 0 .. ncols + 2.
  const int ncols = (hi1 - 3) / 2;
  // Undoes the lattice formula: hi2 = 43 gives nrows = 20, hence slots 0 .. 22.
  const int nrows = (hi2 - 3) / 2;
  if (slots.lo1() != 0 || slots.lo2() != 0 || slots.hi1() != ncols + 2 || slots.hi2() != nrows + 2) r.fail("holds face values of another shape than its lattice");
  // Sets the kind, the lattice bounds and the slot array together; its slots then have the shape
  // checked above, so the copy fits exactly.
  f.resize(kind == static_cast<int>(FaceKind::y) ? FaceKind::y : FaceKind::x, ncols, nrows);
  std::copy(slots.data(), slots.data() + slots.size(), f.slot_data());
}

inline void save(StateWriter& w, const FaceCodes& c) {
  // No name separates the two planes, so load must take them in this same order.
  save(w, c.x);
  save(w, c.y);
}
inline void load(StateReader& r, FaceCodes& c) {
  load(r, c.x);
  load(r, c.y);
}

// The stored values in key order, so that the same array always gives the same bytes.
inline void save(StateWriter& w, const SparseFaceArray& s) {
  for (const int bound : {s.lo1(), s.hi1(), s.lo2(), s.hi2()}) w.value(bound);
  std::vector<std::pair<std::int64_t, double>> values(s.stored_values().begin(),
                                                      s.stored_values().end());
  // Keys are unique, so the values never decide the order. The key holds j above the low 32 bits
  // and i in them, so entries run by j, then by i: (5, 2) has key 2 * 2^32 + 5.
  std::sort(values.begin(), values.end());
  w.value(static_cast<std::uint64_t>(values.size()));
  for (const auto& [key, value] : values) {
    w.value(key);
    w.value(value);
  }
}
inline void load(StateReader& r, SparseFaceArray& s) {
  int b[4];
  for (int& bound : b) bound = r.value<int>();
  // Must come before the entries are stored, since resize also clears the map.
  s.resize(b[0], b[1], b[2], b[3]);
  const auto n = r.value<std::uint64_t>();
  r.check_count(n, sizeof(std::int64_t) + sizeof(double));
  for (std::uint64_t k = 0; k < n; ++k) {
    // Read in its own statement: as two arguments of one call, key and value could be read in
    // either order.
    const auto key = r.value<std::int64_t>();
    s.store(key, r.value<double>());
  }
}

template <class T, std::size_t N>
void save(StateWriter& w, const std::array<T, N>& v) {
  // No count is written, because N is part of the type; the loader must use the same N.
  for (const T& item : v) save(w, item);
}
template <class T, std::size_t N>
void load(StateReader& r, std::array<T, N>& v) {
  for (T& item : v) load(r, item);
}

}  // namespace sheetflow::checkpoint_items
