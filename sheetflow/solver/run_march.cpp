#include "sheetflow/solver/run_march.h"

#include "sheetflow/solver/library_pow.h"

namespace sheetflow::solver_detail {

namespace {

// The march over the `count` plain cells from n0 that a block of runs side by side reaches at
// one step, one cell per run and none the last of its run (see plain_block_march.h): cells next
// to each other on a row in the y march, a grid row apart in the x march, which takes the
// values the step before handed on from `carry`. The powers and the steep-flow velocities are
// worked out between the two passes; the AVX2 build takes the powers four at a time
// (exactmath/pow_route.h), with the library's bits.
// The arrays of the block's `count` cells from n0 on, one a run (runs a `lane` apart, each
// marching `along`).
template <SweepAxis A>
PlainBlockStep block_cells(const SweepContext& c, std::ptrdiff_t n0, int count) {
  using Ax = Axis<A>;
  const CellSlots& a = c.cells;
  const std::ptrdiff_t lane = c.step<Ax::high>(), along = c.step<Ax::forward>();
  return PlainBlockStep{a.h + n0,
                        a.Z + n0,
                        a.r + n0,
                        a.xman + n0,
                        a.D + n0,
                        c.velocity_slots<Ax::forward>() + n0,
                        c.velocity_slots<Ax::high>() + n0,
                        lane,
                        along,
                        lane,
                        count};
}

template <SweepAxis A>
void block_step(SweepContext& c, std::ptrdiff_t n0, int count, PlainBlockCarry* carry) {
  const PlainBlockStep cells = block_cells<A>(c, n0, count);
  const std::ptrdiff_t lane = cells.lane, along = cells.along;
  PlainBlockTerms terms;
  if constexpr (A == SweepAxis::y) {
    plain_block_terms_adjacent(cells, c.constants, terms, c.ws.vector_build);
  } else {
    plain_block_terms_apart(cells, c.constants, terms, *carry, c.ws.vector_build);
  }
  if (run_avx2(c.ws.vector_build) && c.ws.four_thirds.uses_vector_copy()) {
    c.ws.four_thirds.pow_where(terms.hf, terms.needs_power, terms.power, count);
  } else {
    for (int k = 0; k < count; ++k) {
      if (terms.needs_power[k] != 0.0) terms.power[k] = library_pow(terms.hf[k], kFourThirds);
    }
  }
  for (int k = 0; k < count; ++k) {
    if (terms.needs_power[k] == 0.0) continue;
    if (terms.steep[k] != 0.0) {
      const std::ptrdiff_t L = n0 + k * lane;
      terms.steep_velocity[k] =
          steep_velocity_between(c, c.cells.h, L, L + along, c.constants.along_length);
    }
  }
  if constexpr (A == SweepAxis::y) {
    plain_block_finish_adjacent(cells, c.constants, terms, c.ws.vector_build);
  } else {
    plain_block_finish_apart(cells, c.constants, terms, *carry, c.ws.vector_build);
  }
}

}  // namespace

template <>
void march_plain_block_step<SweepAxis::y>(SweepContext& c, std::ptrdiff_t n0, int count) {
  block_step<SweepAxis::y>(c, n0, count, nullptr);
}

void march_plain_row_block(SweepContext& c, std::ptrdiff_t n0, int count, int steps) {
  if (steps <= 0) return;
  const PlainBlockStep first = block_cells<SweepAxis::x>(c, n0, count);
  PlainBlockCarry carry;
  plain_block_carry_start(first, c.constants, carry, c.ws.vector_build);
  for (int s = 0; s < steps; ++s) {
    block_step<SweepAxis::x>(c, n0 + s * first.along, count, &carry);
  }
}

}  // namespace sheetflow::solver_detail
