// One trial counted in a tally (tally.h): the portable way, for every shape and processor.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/trial_plan.h"
#include "simulation/tallies/tally.h"

namespace coincidenze {

// Whether the tally stopped the trial that starts from `state`: a hit, or a full tally. The
// draws come a block at a time, the first `first_block` of them (about those a hit needs, so
// that few are drawn past it), then kDrawBlock at a time.
template <Tally Counts>
bool tally_stops(std::uint64_t state, const TrialPlan& plan, const DrawBlocks& blocks,
                 std::uint32_t first_block, Counts& tally) {
  alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  for (std::uint32_t drawn = 0, size = first_block; drawn < plan.k; size = kDrawBlock) {
    const std::uint32_t count = std::min(size, plan.k - drawn);
    state = blocks.fill(state, count, block.data());
    for (std::uint32_t index = 0; index < count; ++index) {
      if (tally.add(block[index])) {
        return true;
      }
    }
    drawn += count;
  }
  return false;
}

// The first block for tally_stops: the draws a hit takes on average, in whole vectors of lanes,
// at most kDrawBlock.
std::uint32_t first_tally_block(const TrialPlan& plan);

}  // namespace coincidenze
