// Arrays with explicit inclusive bounds, first index fastest, so that model code can be
// written with the same indices as its formulas: cell arrays run from 0, half-cell arrays
// (doubled index) and lists from 1, series from 0.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace recordio {

#ifdef FLOOD_BOUNDS_CHECK
#define FLOOD_CHECK_INDEX(cond) assert((cond) && "array index out of bounds")
#else
#define FLOOD_CHECK_INDEX(cond) ((void)0)
#endif

// One-dimensional array over lo .. hi inclusive.
template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(int lo, int hi, T fill = T()) { resize(lo, hi, fill); }

  void resize(int lo, int hi, T fill = T()) {
    lo_ = lo;
    hi_ = hi < lo - 1 ? lo - 1 : hi;
    data_.assign(static_cast<std::size_t>(hi_ - lo_ + 1), fill);
  }
  void fill(T value) { data_.assign(data_.size(), value); }

  T& operator()(int i) {
    FLOOD_CHECK_INDEX(i >= lo_ && i <= hi_);
    return data_[static_cast<std::size_t>(i - lo_)];
  }
  const T& operator()(int i) const {
    FLOOD_CHECK_INDEX(i >= lo_ && i <= hi_);
    return data_[static_cast<std::size_t>(i - lo_)];
  }

  int lo() const { return lo_; }
  int hi() const { return hi_; }
  int size() const { return hi_ - lo_ + 1; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  // Elements i .. j inclusive, for record transfers of part of a list.
  std::span<T> slice(int i, int j) {
    if (j < i) return {};
    FLOOD_CHECK_INDEX(i >= lo_ && j <= hi_);
    return {data_.data() + (i - lo_), static_cast<std::size_t>(j - i + 1)};
  }
  std::span<const T> slice(int i, int j) const {
    if (j < i) return {};
    FLOOD_CHECK_INDEX(i >= lo_ && j <= hi_);
    return {data_.data() + (i - lo_), static_cast<std::size_t>(j - i + 1)};
  }
  std::span<T> all() { return {data_.data(), data_.size()}; }
  std::span<const T> all() const { return {data_.data(), data_.size()}; }

 private:
  int lo_ = 1;
  int hi_ = 0;
  std::vector<T> data_;
};

// Two-dimensional array over (lo1 .. hi1) x (lo2 .. hi2), first index fastest.
template <class T>
class Grid2 {
 public:
  Grid2() = default;
  Grid2(int lo1, int hi1, int lo2, int hi2, T fill = T()) { resize(lo1, hi1, lo2, hi2, fill); }

  void resize(int lo1, int hi1, int lo2, int hi2, T fill = T()) {
    lo1_ = lo1;
    hi1_ = hi1 < lo1 - 1 ? lo1 - 1 : hi1;
    lo2_ = lo2;
    hi2_ = hi2 < lo2 - 1 ? lo2 - 1 : hi2;
    n1_ = hi1_ - lo1_ + 1;
    origin_ = static_cast<std::ptrdiff_t>(lo1_) + static_cast<std::ptrdiff_t>(n1_) * lo2_;
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(hi2_ - lo2_ + 1), fill);
  }
  void fill(T value) { data_.assign(data_.size(), value); }

  T& operator()(int i, int j) { return data_[offset(i, j)]; }
  const T& operator()(int i, int j) const { return data_[offset(i, j)]; }

  int lo1() const { return lo1_; }
  int hi1() const { return hi1_; }
  int lo2() const { return lo2_; }
  int hi2() const { return hi2_; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::size_t size() const { return data_.size(); }
  // Elements (i1 .. i2, j) of one line of the first index, for record transfers.
  std::span<T> row(int j, int i1, int i2) {
    if (i2 < i1) return {};
    FLOOD_CHECK_INDEX(i1 >= lo1_ && i2 <= hi1_);
    return {data_.data() + offset(i1, j), static_cast<std::size_t>(i2 - i1 + 1)};
  }
  std::span<const T> row(int j, int i1, int i2) const {
    if (i2 < i1) return {};
    FLOOD_CHECK_INDEX(i1 >= lo1_ && i2 <= hi1_);
    return {data_.data() + offset(i1, j), static_cast<std::size_t>(i2 - i1 + 1)};
  }

 private:
  // i + n1 j - (lo1 + n1 lo2): one multiply and two adds per access, the bounds folded into
  // an origin computed on resize.
  std::size_t offset(int i, int j) const {
    FLOOD_CHECK_INDEX(i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_);
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) +
                                    static_cast<std::ptrdiff_t>(n1_) * j - origin_);
  }

  int lo1_ = 1, hi1_ = 0, lo2_ = 1, hi2_ = 0, n1_ = 0;
  std::ptrdiff_t origin_ = 0;
  std::vector<T> data_;
};

// Three-dimensional array, first index fastest: a stack of cell arrays (i, j) over k.
template <class T>
class Grid3 {
 public:
  Grid3() = default;
  void resize(int lo1, int hi1, int lo2, int hi2, int lo3, int hi3, T fill = T()) {
    lo1_ = lo1;
    lo2_ = lo2;
    lo3_ = lo3;
    n1_ = hi1 - lo1 + 1 < 0 ? 0 : hi1 - lo1 + 1;
    n2_ = hi2 - lo2 + 1 < 0 ? 0 : hi2 - lo2 + 1;
    n3_ = hi3 - lo3 + 1 < 0 ? 0 : hi3 - lo3 + 1;
    data_.assign(static_cast<std::size_t>(n1_) * n2_ * n3_, fill);
  }
  void fill(T value) { data_.assign(data_.size(), value); }

  T& operator()(int i, int j, int k) { return data_[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return data_[offset(i, j, k)]; }

  int lo1() const { return lo1_; }
  int hi1() const { return lo1_ + n1_ - 1; }
  int lo2() const { return lo2_; }
  int hi2() const { return lo2_ + n2_ - 1; }
  int lo3() const { return lo3_; }
  int hi3() const { return lo3_ + n3_ - 1; }
  std::size_t size() const { return data_.size(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  std::size_t offset(int i, int j, int k) const {
    FLOOD_CHECK_INDEX(i >= lo1_ && i < lo1_ + n1_ && j >= lo2_ && j < lo2_ + n2_ && k >= lo3_ &&
                      k < lo3_ + n3_);
    return static_cast<std::size_t>(i - lo1_) +
           static_cast<std::size_t>(n1_) *
               (static_cast<std::size_t>(j - lo2_) +
                static_cast<std::size_t>(n2_) * static_cast<std::size_t>(k - lo3_));
  }

  int lo1_ = 0, lo2_ = 0, lo3_ = 0, n1_ = 0, n2_ = 0, n3_ = 0;
  std::vector<T> data_;
};

}  // namespace recordio
