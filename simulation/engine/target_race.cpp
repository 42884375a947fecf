/*
 * Decides whether a run is long enough to race its lanes targets, and races them on trials of the
 * run itself. The slices are consecutive whichever target counts them, and their trials and hits
 * add up in one result. A caller therefore has to go on from the first trial after the raced ones
 * and add the hits, or trials would be counted twice or lost. Without a race both totals are 0.
 */
#include "simulation/engine/target_race.h"

#include <algorithm>
#include <cstddef>

namespace coincidenze {
namespace {

// The race takes at most this share of a run's trials, as the paths' race does.
constexpr std::uint64_t kTargetRaceShare = 16;
static_assert(std::tuple_size_v<decltype(RunnableTargets::at)> <= kMostSliceRacers);

}  // namespace

TargetRace race_lanes_targets(const TrialPlan& plan, std::uint32_t seed,
                              const ProcessorFeatures& processor, std::uint64_t first,
                              std::uint64_t slice_trials, int rounds, CostMeter& meter) {
  const RunnableTargets runnable = runnable_lanes_targets(processor);
  if (runnable.count < 2) {
    return {runnable.count == 1 ? runnable.at[0] : nullptr, 0, 0};
  }
  TargetRace race{nullptr, 0, 0};
  // Counts `slices` slices on a target, the next trials each, and returns its least time per
  // trial among them. One kernel for them all: a kernel's plan is worked out when it is made.
  const auto time_slices = [&](std::size_t index, int slices) {
    const TrialLanesKernel kernel(plan, *runnable.at[index]);
    struct Slice {
      const TrialLanesKernel* kernel;
      std::uint64_t state;
      std::uint64_t trials;
      std::int32_t hits;
    };
    double least = 0;
    for (int round = 0; round < slices; ++round) {
      // race.trials is shared by all targets' calls, so each slice starts where the last one
      // ended. With first 0, K 23 and slices of 178 trials, the second slice starts at trial 178,
      // which is 178 * 23 = 4094 steps after the seed.
      const std::uint64_t start = apply_map(steps_map((first + race.trials) * plan.k), seed);
      Slice slice{&kernel, start, slice_trials, 0};
      const CostMeter::Slice timed{[](void* opaque) {
                                     auto& counted = *static_cast<Slice*>(opaque);
                                     counted.hits += counted.kernel->count_trials(counted.state,
                                                                                  counted.trials);
                                   },
                                   &slice};
      const double cost =
          meter.seconds(EnginePath::trial_lanes, timed) / static_cast<double>(slice_trials);
      least = round == 0 ? cost : std::min(least, cost);
      // Adds the slice's trials once per call of the meter, so the totals match only if the meter
      // runs the slice exactly once.
      race.trials += slice_trials;
      race.hits += slice.hits;
    }
    return least;
  };
  race.winner = runnable.at[least_costly(runnable.count, rounds, time_slices)];
  return race;
}

TargetRace choose_lanes_target(const TrialPlan& plan, std::uint32_t seed,
                               const ProcessorFeatures& processor, std::uint64_t trials,
                               bool lanes_counted, std::uint64_t race_from_draws,
                               CostMeter& meter) {
  const RunnableTargets runnable = runnable_lanes_targets(processor);
  const TargetRace widest{runnable.count > 0 ? runnable.at[0] : nullptr, 0, 0};
  // Whole trials that fit in the slice's draws: 4096 / 23 = 178 for K 23. A K above 4096 would
  // give 0, so one trial is the least.
  const std::uint64_t slice = std::max<std::uint64_t>(1, kTargetSliceDraws / plan.k);
  // The most trials a race can take, with every target going through all its rounds. For two
  // targets and slices of 178 that is 178 * 2 * 3 = 1068, so the share below admits a race from
  // 1068 * 16 = 17088 trials on.
  const std::uint64_t raced = slice * runnable.count * kTargetRounds;
  if (!lanes_counted || runnable.count < 2 || trials * plan.k < race_from_draws ||
      raced > trials / kTargetRaceShare) {
    return widest;
  }
  return race_lanes_targets(plan, seed, processor, 0, slice, kTargetRounds, meter);
}

}  // namespace coincidenze
