#include "simulation/engine/target_race.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "simulation/core/instruction_targets.h"

namespace coincidenze {
namespace {

// The race takes at most this share of a run's trials, as the paths' race does.
constexpr std::uint64_t kTargetRaceShare = 16;

// After the first round, the targets dearer than this many times the cheapest drop out.
constexpr double kDropAfterFirst = 2;

// Every target a build carries fits here: three on x86-64, four on aarch64.
constexpr std::size_t kMostTargets = 8;

struct Candidates {
  std::array<const LanesTarget*, kMostTargets> targets;
  std::size_t count;
};

Candidates runnable_targets(const ProcessorFeatures& processor) {
  Candidates candidates{{}, 0};
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor) && candidates.count < kMostTargets) {
      candidates.targets[candidates.count++] = target;
    }
  }
  return candidates;
}

}  // namespace

TargetRace race_lanes_targets(const TrialPlan& plan, std::uint32_t seed,
                              const ProcessorFeatures& processor, std::uint64_t first,
                              std::uint64_t slice_trials, int rounds, CostMeter& meter) {
  const Candidates candidates = runnable_targets(processor);
  if (candidates.count < 2) {
    return {candidates.count == 1 ? candidates.targets[0] : nullptr, 0, 0};
  }
  TargetRace race{nullptr, 0, 0};
  // Counts `slices` slices on the target, the next trials each, and returns its least time per
  // trial among them. One kernel for them all: a kernel's plan is worked out when it is made.
  const auto time_slices = [&](const LanesTarget& target, int slices) {
    const TrialLanesKernel kernel(plan, target);
    struct Slice {
      const TrialLanesKernel* kernel;
      std::uint64_t state;
      std::uint64_t trials;
      std::int32_t hits;
    };
    double least = 0;
    for (int round = 0; round < slices; ++round) {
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
      race.trials += slice_trials;
      race.hits += slice.hits;
    }
    return least;
  };
  std::array<double, kMostTargets> least{};
  for (std::size_t index = 0; index < candidates.count; ++index) {
    least[index] = time_slices(*candidates.targets[index], 1);
  }
  // A target more than kDropAfterFirst times the cheapest's first cost races no further: the
  // race is a lone thread's time, and the slow targets' slices would take most of it.
  const double cheapest = *std::min_element(least.begin(), least.begin() + candidates.count);
  for (std::size_t index = 0; index < candidates.count; ++index) {
    if (rounds > 1 && least[index] <= kDropAfterFirst * cheapest) {
      least[index] = std::min(least[index], time_slices(*candidates.targets[index], rounds - 1));
    }
  }
  const auto costs = std::span(least).first(candidates.count);
  race.winner = candidates.targets[static_cast<std::size_t>(
      std::min_element(costs.begin(), costs.end()) - costs.begin())];
  return race;
}

TargetRace choose_lanes_target(const TrialPlan& plan, std::uint32_t seed,
                               const ProcessorFeatures& processor, std::uint64_t trials,
                               bool lanes_counted, std::uint64_t race_from_draws,
                               CostMeter& meter) {
  const Candidates candidates = runnable_targets(processor);
  const TargetRace widest{candidates.count > 0 ? candidates.targets[0] : nullptr, 0, 0};
  const std::uint64_t slice = std::max<std::uint64_t>(1, kTargetSliceDraws / plan.k);
  const std::uint64_t raced = slice * candidates.count * kTargetRounds;
  if (!lanes_counted || candidates.count < 2 || trials * plan.k < race_from_draws ||
      raced > trials / kTargetRaceShare) {
    return widest;
  }
  return race_lanes_targets(plan, seed, processor, 0, slice, kTargetRounds, meter);
}

}  // namespace coincidenze
