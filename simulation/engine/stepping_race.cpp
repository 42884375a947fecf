/*
 * Lists the ways the processor can step draw blocks, times them on the same throwaway draws and
 * returns the cheapest. least_costly drives the timing by calling back with a way's index and a
 * number of rounds. Each call builds that way's blocks and gives the meter a plain function with a
 * pointer to the state it works on.
 */
#include "simulation/engine/stepping_race.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace coincidenze {

SteppingWays stepping_ways(const ProcessorFeatures& processor) {
  SteppingWays ways{{}, 0};
  const RunnableTargets runnable = runnable_lanes_targets(processor);
  for (std::size_t index = 0; index < runnable.count; ++index) {
    ways.at[ways.count++] = draw_stepping(runnable.at[index]);
  }
  // The chains alone race too: on Zen 5 the scalar multiplies keep up with SSE4's vectors.
  if (runnable.count > 0) {
    // Copies the first target's stepping and clears only its fill, so the other parts stay that
    // target's. The count moves on the second line alone: with two targets in entries 0 and 1, the
    // chains take entry 2.
    ways.at[ways.count] = draw_stepping(runnable.at[0]);
    ways.at[ways.count++].fill = nullptr;
  }
  return ways;
}

DrawStepping fastest_draw_stepping(const ProcessorFeatures& processor, const TrialPlan& plan,
                                   CostMeter& meter) {
  const SteppingWays ways = stepping_ways(processor);
  // One target already gives two ways, its own and the chains, so this holds only when the
  // processor runs none.
  if (ways.count < 2) {
    return draw_stepping(preferred_lanes_target(processor));
  }
  struct Filling {
    const DrawBlocks* blocks;
    std::uint64_t state;
    alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  };
  const auto time_rounds = [&](std::size_t way, int rounds) {
    const DrawBlocks blocks(plan, ways.at[way]);
    Filling filling{&blocks, 1, {}};
    const CostMeter::Slice slice{[](void* opaque) {
                                   auto& fill = *static_cast<Filling*>(opaque);
                                   for (int block = 0; block < kSteppingBlocks; ++block) {
                                     fill.state = fill.blocks->fill(fill.state, kDrawBlock,
                                                                    fill.block.data());
                                   }
                                 },
                                 &filling};
    double least = 0;
    for (int round = 0; round < rounds; ++round) {
      const double seconds = meter.seconds(EnginePath::automatic, slice);
      // The first round sets the least time; compared with the initial 0, no round could ever
      // lower it.
      least = round == 0 ? seconds : std::min(least, seconds);
    }
    return least;
  };
  return ways.at[least_costly(ways.count, kSteppingRounds, time_rounds)];
}

}  // namespace coincidenze
