// Values that only the faces carrying structures hold (structure widths, levels and
// coefficients): addressed on the half-cell lattice like the other half-cell arrays, zero at
// every position never written, and stored only for the positions written, so that a grid
// with few structures does not pay for a whole lattice of zeros per value.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "recordio/grid.h"

namespace sheetflow {

class SparseFaceArray {
 public:
  // Bounds of the lattice (inclusive); every value becomes zero.
  void resize(int lo1, int hi1, int lo2, int hi2) {
    lo1_ = lo1;
    hi1_ = hi1;
    lo2_ = lo2;
    hi2_ = hi2;
    values_.clear();
  }
  // Every value becomes zero (the only fill the model uses).
  void clear() { values_.clear(); }

  // The value at (i, j), stored from now on.
  double& operator()(int i, int j) { return values_[key(i, j)]; }
  // The value at (i, j), zero when never written.
  double operator()(int i, int j) const {
    const auto it = values_.find(key(i, j));
    return it == values_.end() ? 0.0 : it->second;
  }
  // The value at (i, j), which must already be stored: looks up without inserting, so that
  // threads may change different stored values at once.
  double& stored(int i, int j) {
    const auto it = values_.find(key(i, j));
    FLOOD_CHECK_INDEX(it != values_.end());
    return it->second;
  }

  bool operator==(const SparseFaceArray& other) const = default;

  // Bounds and stored values, for saving the array whole and loading it back.
  int lo1() const { return lo1_; }
  int hi1() const { return hi1_; }
  int lo2() const { return lo2_; }
  int hi2() const { return hi2_; }
  const std::unordered_map<std::int64_t, double>& stored_values() const { return values_; }
  void store(std::int64_t key, double value) { values_[key] = value; }

 private:
  std::int64_t key(int i, int j) const {
    FLOOD_CHECK_INDEX(i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_);
    return (static_cast<std::int64_t>(j) << 32) + (static_cast<std::int64_t>(i) & 0xffffffff);
  }
  int lo1_ = 1, hi1_ = 0, lo2_ = 1, hi2_ = 0;
  std::unordered_map<std::int64_t, double> values_;
};

}  // namespace sheetflow
