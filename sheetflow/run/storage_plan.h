// The storage plan: every model array is a block of one of three pools (64-bit reals,
// 32-bit integers, 20-character names) of fixed capacity. The plan gives where the blocks
// end; a plan that does not fit the pools refuses the run, unless the run asked for large
// pools, which are sized from the counts and so always hold the plan.
#pragma once

#include <cstdint>

#include "sheetflow/model.h"

namespace sheetflow {

inline constexpr std::int64_t kRealPoolCapacity = 25000000;
inline constexpr std::int64_t kIntegerPoolCapacity = 1000000;
inline constexpr std::int64_t kNamePoolCapacity = 1000;

struct StoragePlan {
  std::int64_t N55 = 0;   // start of real block 54: 1 + length of real blocks 0 .. 53
  std::int64_t NM22 = 0;  // 1 + length of all integer blocks
  std::int64_t Nc4 = 0;   // 1 + length of all name blocks

  bool fits() const {
    return N55 < kRealPoolCapacity && NM22 < kIntegerPoolCapacity && Nc4 < kNamePoolCapacity;
  }
};

// The plan for the counts of `rc` (counts read as 0 already replaced by 1 where the entry
// does so).
StoragePlan plan_storage(const RunControl& rc);

// Shows the plan line on the console. With fixed pools (`large` false) a plan that does not
// fit adds the refusal line and ends the run with a FatalError whose message names the
// option that lifts the limits; with large pools every plan fits.
void check_storage_plan(const StoragePlan& plan, bool large = false);

// Refuses, before anything is allocated, a model whose arrays need more memory than the
// machine has available; the message gives both amounts.
void check_model_memory(const RunControl& rc);

}  // namespace sheetflow
