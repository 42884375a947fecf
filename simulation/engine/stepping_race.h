// Choosing how draw blocks are stepped by what it costs on the processor at hand: where the
// preferred vector target offers its own fill and its remainders, three ways (its fill, the
// scalar chains with its remainders, the chains alone) each fill a few blocks in turns, timed,
// and the one with the least time wins. All write the same draws, so the choice changes only the
// speed. (On Zen 5 the fill wins with AVX2 and AVX-512, and SSE4's ties the chains; on Zen 1
// the chains with AVX2's remainders beat the chains alone.)
#pragma once

#include <cstdint>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/path_race.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

// Blocks each way fills per round, and the rounds: each way's least time of kSteppingRounds
// counts. About 20 microseconds in all with AVX2 on Zen 5.
inline constexpr int kSteppingBlocks = 4;
inline constexpr int kSteppingRounds = 3;

// The fastest of the three ways for `plan`'s draws, timed by `meter` (its path argument is
// EnginePath::automatic, naming no path): in each round the fill, then the chains with the
// target's remainders, then the chains alone; the earlier on a tie. The target's compaction and
// counts either way. draw_stepping(target) when the target lacks a fill or remainders.
DrawStepping fastest_draw_stepping(const LanesTarget* target, const TrialPlan& plan,
                                   CostMeter& meter);

}  // namespace coincidenze
