// Choosing the trial lanes' instruction target by what it costs on the processor at hand: each
// target the processor runs counts slices of the run's first trials in turns, each slice timed,
// and the one with the least time per trial counts with the trial lanes from then on. A feature
// only says which targets can run; the widest need not be the fastest (a core may slow its
// clock for wide vectors, or split them in halves). Every raced trial counts, whoever counted
// it, and every target counts alike, so the choice changes only the speed.
#pragma once

#include <cstdint>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/path_race.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

// Draws in one target's slice: a microsecond or two of the trial lanes on any target (Zen 5:
// 0.4 with AVX-512 at 365 / 23 / 2, 2.7 with SSE4), long enough for the clock.
inline constexpr std::uint64_t kTargetSliceDraws = std::uint64_t{1} << 12;
inline constexpr int kTargetRounds = 3;

struct TargetRace {
  const LanesTarget* winner;  // null when the processor runs no target
  std::uint64_t trials;       // the trials counted in the race, from the first one given on
  std::int32_t hits;          // among them
};

// Races the targets of lanes_targets() that the processor runs on slices of `slice_trials`
// consecutive trials of the run from `seed`, from trial `first` on, each slice timed by `meter`
// (its path argument is EnginePath::trial_lanes) and picked by least_costly (path_race.h):
// every target counts one slice, then those within twice the cheapest `rounds` - 1 more, and
// the least time per trial wins. With one target or none, nothing is counted.
TargetRace race_lanes_targets(const TrialPlan& plan, std::uint32_t seed,
                              const ProcessorFeatures& processor, std::uint64_t first,
                              std::uint64_t slice_trials, int rounds, CostMeter& meter);

// The target the run's trial lanes count with, from trial 0: the race's winner where the trial
// lanes may count the run (`lanes_counted`), the processor runs several targets, the run
// draws at least `race_from_draws` values and the race takes at most a sixteenth of its
// `trials`; else the widest target the processor runs, with nothing counted.
TargetRace choose_lanes_target(const TrialPlan& plan, std::uint32_t seed,
                               const ProcessorFeatures& processor, std::uint64_t trials,
                               bool lanes_counted, std::uint64_t race_from_draws, CostMeter& meter);

}  // namespace coincidenze
