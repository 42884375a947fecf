// Choosing how draw blocks are stepped by what it costs on the processor at hand: for each
// vector target the processor runs, its fill and its remainders on the scalar chains, and the
// scalar chains alone, each fill a few blocks in turns, timed, and the one with the least time
// wins (least_costly in path_race.h). All write the same draws, so the choice changes only the
// speed. (On Zen 5 AVX-512's fill wins, and SSE4's ties the chains; on Zen 1 the chains with
// AVX2's remainders beat the chains alone.)
#pragma once

#include <array>
#include <cstddef>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/path_race.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

// Blocks each way fills per round, and the rounds: each way's least time of kSteppingRounds
// counts. About 20 microseconds in all with AVX2 on Zen 5.
inline constexpr int kSteppingBlocks = 4;
inline constexpr int kSteppingRounds = 3;

// The ways that race, in order: each target's (lanes_targets() order) fill and remainders, where
// it has them, each with that target's compaction and counts; then the chains alone, with the
// widest target's. Nothing when the processor runs no target.
struct SteppingWays {
  std::array<DrawStepping, 2 * std::tuple_size_v<decltype(RunnableTargets::at)> + 1> at;
  std::size_t count;
};
SteppingWays stepping_ways(const ProcessorFeatures& processor);
static_assert(std::tuple_size_v<decltype(SteppingWays::at)> <= kMostSliceRacers);

// The fastest of stepping_ways(processor) for `plan`'s draws, timed by `meter` (its path
// argument is EnginePath::automatic, naming no path); the widest target's default way
// (draw_stepping) where there is nothing to race.
DrawStepping fastest_draw_stepping(const ProcessorFeatures& processor, const TrialPlan& plan,
                                   CostMeter& meter);

}  // namespace coincidenze
