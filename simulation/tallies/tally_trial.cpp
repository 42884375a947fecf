/*
 * Decides a trial from one sorted block of its opening draws where that suffices, and sizes the
 * opening block for trials tallied blockwise.
 */
#include "simulation/tallies/tally_trial.h"

#include <algorithm>
#include <array>

#include "simulation/arithmetic/elementary_functions.h"
#include "simulation/core/invariant_check.h"
#include "simulation/core/sorted_prefix.h"

namespace coincidenze {

std::optional<bool> settled_by_reach_block(std::uint64_t state, const TrialPlan& plan,
                                           const DrawBlocks& blocks) {
  alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  const std::uint32_t length = reach_prefix(plan);
  // The fill below writes length entries, so a longer prefix would overrun the block.
  COINCIDENZE_CHECK(reach_first_block(plan), "a reach prefix within one block", plan.k, plan.z,
                    plan.values, length);
  blocks.fill(state, length, block.data());
  // Once sorted, equal values are adjacent, so a run's length is that value's count in the prefix.
  return prefix_verdict(sorted_longest_run(block.data(), length, plan.z), length, plan);
}

std::uint32_t first_tally_block(const TrialPlan& plan) {
  constexpr std::uint32_t kLanes = DrawBlocks::kLanes;
  const auto vectors = static_cast<std::uint32_t>(round_up(expected_tally_draws(plan) / kLanes));
  // The upper bound matches the caller's buffer of kDrawBlock entries.
  return std::clamp(vectors * kLanes, kLanes, kDrawBlock);
}

}  // namespace coincidenze
