// One trial counted in a tally (tally.h), for every shape and processor: its draws one at a time
// on two chains, or, for long trials, a block at a time (draw_blocks.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/shape_estimates.h"
#include "simulation/core/trial_plan.h"
#include "simulation/tallies/tally.h"

namespace coincidenze {

// Whether the tally stopped the trial that starts from `state`: a hit, or a full tally. The
// draws alternate between two generator chains that each take two steps at a time, so that
// consecutive draws do not wait on each other's multiplication.
template <Tally Counts>
bool tally_stops(std::uint64_t state, const TrialPlan& plan, AffineMap two_steps, Counts& tally) {
  std::uint64_t odd_draw = step_state(state);
  std::uint64_t even_draw = step_state(odd_draw);
  for (std::uint32_t drawn = 0; drawn < plan.k; drawn += 2) {
    if (tally.add(draw_of(odd_draw, plan.reduce))) {
      return true;
    }
    if (drawn + 1 < plan.k && tally.add(draw_of(even_draw, plan.reduce))) {
      return true;
    }
    odd_draw = apply_map(two_steps, odd_draw);
    even_draw = apply_map(two_steps, even_draw);
  }
  return false;
}

// Whether the tally stopped while adding values[0 .. count-1] in order: all at once where the
// tally can (add_all), else one at a time.
template <Tally Counts>
bool tally_stops_within(const std::uint32_t* values, std::uint32_t count, Counts& tally) {
  if constexpr (requires { tally.add_all(values, count); }) {
    return tally.add_all(values, count);
  } else {
    return std::any_of(values, values + count,
                       [&](std::uint32_t value) { return tally.add(value); });
  }
}

// The same with the draws a block at a time, the first `first_block` of them (about those a hit
// needs, so that few are drawn past it), then kDrawBlock at a time. A block costs a few dozen
// multiplications to set up, which only trials of hundreds of draws or more repay. A tally that
// counts few values adds a block's counts at once: counts only grow, so a count that reaches z
// within the block has reached it at the block's end, and a trial whose counts cannot reach z in
// the draws left is settled too.
template <Tally Counts>
bool tally_stops_by_blocks(std::uint64_t state, const TrialPlan& plan, const DrawBlocks& blocks,
                           std::uint32_t first_block, Counts& tally) {
  alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  for (std::uint32_t drawn = 0, size = first_block; drawn < plan.k; size = kDrawBlock) {
    const std::uint32_t count = std::min(size, plan.k - drawn);
    state = blocks.fill(state, count, block.data());
    drawn += count;
    if constexpr (requires { tally.add_counts(std::uint64_t{}); }) {
      if (tally.counts_blocks()) {
        if (tally.add_counts(blocks.count_small_values(block.data(), count))) {
          return true;
        }
        if (tally.out_of_reach(plan.k - drawn)) {
          return false;
        }
        continue;
      }
    }
    if (tally_stops_within(block.data(), count, tally)) {
      return true;
    }
  }
  return false;
}

// Whether the trial that starts from `state` is settled by its first reach_prefix draws, sorted:
// a hit among them, or every value out of reach in the draws left (trial_plan.h). Nothing when
// they settle nothing; meant for plans that reach_first_block serves.
std::optional<bool> settled_by_reach_block(std::uint64_t state, const TrialPlan& plan,
                                           const DrawBlocks& blocks);

// Whether a trial of this plan may be out of reach within its first block of draws, short of K:
// Z within about kDrawBlock / 2 of K. There a tally, which stops only at a hit, first looks at
// that block sorted.
constexpr bool reach_first_block(const TrialPlan& plan) {
  return reach_prefix(plan) < plan.k && reach_prefix(plan) <= kDrawBlock;
}

// Trials expected to take at least this many draws are drawn a block at a time.
inline constexpr double kLeastBlockDraws = 256;

// The first block for tally_stops_by_blocks: expected_tally_draws in whole vectors of lanes, at
// most kDrawBlock.
std::uint32_t first_tally_block(const TrialPlan& plan);

}  // namespace coincidenze
