// Which build of the batched kernels a sweep runs: each kernel is compiled twice, for the
// plain x86-64 instructions and for AVX2, and the sweep picks one per call. Both builds do
// only element-wise IEEE operations, so they give the same bits; forcing each in turn lets a
// test compare them on one processor.
#pragma once

#include <cstdint>

namespace sheetflow {

enum class VectorBuild : std::uint8_t {
  automatic,  // AVX2 where the processor has it
  baseline,   // the plain x86-64 build
  avx2,       // the AVX2 build; only on a processor that has AVX2
};

namespace solver_detail {

// Whether the processor can run the AVX2 build.
inline bool processor_has_avx2() { return __builtin_cpu_supports("avx2"); }

// Whether a kernel call runs its AVX2 build.
inline bool run_avx2(VectorBuild build) {
  return build == VectorBuild::avx2 || (build == VectorBuild::automatic && processor_has_avx2());
}

}  // namespace solver_detail
}  // namespace sheetflow
