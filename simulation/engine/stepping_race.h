// Choosing how draw blocks are stepped by what it costs on the processor at hand: where the
// preferred vector target offers two ways (its own fill, or the scalar chains with its
// remainders), each fills a few blocks in turns, timed, and the one with the least time wins.
// Both write the same draws, so the choice changes only the speed. (On Zen 5 the vectors win
// with every x86 target; on Zen 1 AVX2's 256-bit multiplies take twice as long, which may not.)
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

// The faster of `target`'s two ways for `plan`'s draws, timed by `meter` (its path argument is
// EnginePath::automatic, naming no path): in each round the fill first, then the chains; the
// fill on a tie. draw_stepping(target) when the target has one way or none.
DrawStepping fastest_draw_stepping(const LanesTarget* target, const TrialPlan& plan,
                                   CostMeter& meter);

}  // namespace coincidenze
