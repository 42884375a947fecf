#include "simulation/engine/target_race.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/instruction_targets.h"
#include "simulation/engine/hit_engine.h"
#include "tests/support/costs_in_turn.h"
#include "tests/support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The targets the processor runs, widest first, as a vector for the tables below.
std::vector<const LanesTarget*> runnable_here(const ProcessorFeatures& processor) {
  const RunnableTargets runnable = runnable_lanes_targets(processor);
  return {runnable.at.begin(), runnable.at.begin() + static_cast<std::ptrdiff_t>(runnable.count)};
}

// The sorting loop's hits among trials first .. first+trials-1 of the run from `seed`.
std::int32_t hits_among(std::uint32_t seed, RunShape shape, std::uint64_t first,
                        std::uint64_t trials) {
  shape.trials = static_cast<std::int32_t>(first + trials);
  const std::int32_t through_end = hits_by_sorting(seed, shape);
  shape.trials = static_cast<std::int32_t>(first);
  return through_end - hits_by_sorting(seed, shape);
}

// Each target the processor runs counts one slice in turn, then each again for the rounds
// left, target by target, except a target whose first slice cost more than twice the
// cheapest's. The one with the least time in its best slice wins (here the winner is the
// dearest in every slice but its last), a tie goes to the widest, and every raced trial is
// counted as the sorting loop counts it. A processor that runs one target has nothing to race.
TEST(RaceLanesTargets, TakesTheCheapestTargetAndCountsEveryRacedTrial) {
  const RunShape shape{0, 365, 23, 2};
  const TrialPlan plan = make_plan({1, shape.n, shape.k, shape.z});
  constexpr std::uint32_t kSeed = 77;
  constexpr std::uint64_t kFirst = 1000;
  constexpr std::uint64_t kSlice = 150;  // not a whole number of groups on any target
  constexpr int kRounds = 3;
  const std::vector<const LanesTarget*> runnable = runnable_here(processor_features());
  if (runnable.size() < 2) {
    CostsInTurn meter({1e-6});
    const TargetRace race =
        race_lanes_targets(plan, kSeed, processor_features(), kFirst, kSlice, kRounds, meter);
    EXPECT_EQ(race.winner, runnable.empty() ? nullptr : runnable[0]);
    EXPECT_EQ(race.trials, 0U);
    EXPECT_EQ(meter.calls(), 0U);
    return;
  }
  const std::size_t count = runnable.size();
  struct Case {
    std::string name;
    std::vector<double> costs;  // in the order the slices run
    std::size_t winner;
    std::size_t slices;
  };
  std::vector<Case> cases;
  for (std::size_t winner = 0; winner < count; ++winner) {
    Case c{"won by " + std::string(target_name(runnable[winner]->target)), {}, winner, 0};
    for (std::size_t target = 0; target < count; ++target) {
      c.costs.push_back(target == winner ? 1.5e-6 : 1e-6);
    }
    for (std::size_t target = 0; target < count; ++target) {
      for (int round = 1; round < kRounds; ++round) {
        const bool last = round == kRounds - 1;
        c.costs.push_back(target != winner ? 1e-6 : last ? 0.5e-6 : 1.5e-6);
      }
    }
    c.slices = c.costs.size();
    cases.push_back(c);
  }
  cases.push_back({"a tie", {1e-6}, 0, count * kRounds});
  // The narrowest is dropped after its first slice, which cost three times the others'.
  Case dropped{"the narrowest dropped", {}, 0, count + (count - 1) * (kRounds - 1)};
  for (std::size_t target = 0; target < count; ++target) {
    dropped.costs.push_back(target + 1 == count ? 3e-6 : 1e-6);
  }
  cases.push_back(dropped);
  for (const Case& c : cases) {
    CostsInTurn meter(c.costs);
    const TargetRace race =
        race_lanes_targets(plan, kSeed, processor_features(), kFirst, kSlice, kRounds, meter);
    EXPECT_EQ(race.winner, runnable[c.winner]) << c.name;
    EXPECT_EQ(meter.calls(), c.slices) << c.name;
    EXPECT_EQ(race.trials, kSlice * c.slices) << c.name;
    EXPECT_EQ(race.hits, hits_among(kSeed, shape, kFirst, kSlice * c.slices)) << c.name;
  }
}

// The race runs only where the trial lanes may count the run, the processor offers a choice,
// the run draws enough and the race takes at most a sixteenth of its trials; otherwise the
// widest target counts, with nothing raced.
TEST(ChooseLanesTarget, RacesOnlyWhereItPays) {
  const TrialPlan plan = make_plan({1, 365, 23, 2});
  const std::uint64_t slice = kTargetSliceDraws / plan.k;
  struct Case {
    std::string name;
    ProcessorFeatures processor;
    std::uint64_t trials;
    bool lanes_counted;
    std::uint64_t race_from_draws;
    bool raced;
  };
  const ProcessorFeatures here = processor_features();
  const std::size_t targets = runnable_here(here).size();
  const std::uint64_t enough = 16 * slice * targets * kTargetRounds;
  std::vector<Case> cases = {
      {"a long run", here, enough, true, 1, targets >= 2},
      {"the lanes not counting", here, enough, false, 1, false},
      {"too few draws", here, enough, true, enough * plan.k + 1, false},
      {"the race over a sixteenth", here, enough - 1, true, 1, false},
      {"no target", ProcessorFeatures{}, enough, true, 1, false},
  };
  if (targets >= 1) {
    const InstructionTarget narrowest = runnable_here(here).back()->target;
    cases.push_back({"one target", limited_to(narrowest, here), enough, true, 1, false});
  }
  for (const Case& c : cases) {
    CostsInTurn meter({1e-6});
    const TargetRace chosen = choose_lanes_target(plan, 5, c.processor, c.trials, c.lanes_counted,
                                                  c.race_from_draws, meter);
    const std::vector<const LanesTarget*> runnable = runnable_here(c.processor);
    EXPECT_EQ(chosen.winner, runnable.empty() ? nullptr : runnable[0]) << c.name;
    EXPECT_EQ(chosen.trials > 0, c.raced) << c.name;
    EXPECT_EQ(meter.calls() > 0, c.raced) << c.name;
  }
}

// In a whole run, the narrowest target wins the race and counts the rest, and the total is the
// sorting loop's.
TEST(CountHits, CountsWithTheTargetThatWonTheRace) {
  const std::vector<const LanesTarget*> runnable = runnable_here(processor_features());
  if (runnable.size() < 2) {
    GTEST_SKIP() << "this processor runs one trial-lanes target: nothing to race";
  }
  const RunShape shape{200'000, 365, 23, 2};
  // The first slices dearer in turn, so that the last, the narrowest target's, is the
  // cheapest; every later slice dearer than any of them.
  std::vector<double> costs;
  for (std::size_t target = 0; target < runnable.size(); ++target) {
    costs.push_back(static_cast<double>(runnable.size() - target) * 1e-6);
  }
  costs.resize(runnable.size() * (kTargetRounds + 1), 10e-6);
  CostsInTurn meter(costs);
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  const HitCount count = count_hits(
      3, shape, sample.data(),
      {.threads = 2, .path = EnginePath::trial_lanes, .race_from_draws = 1, .meter = &meter});
  EXPECT_EQ(count.hits, hits_by_sorting(3, shape));
  EXPECT_EQ(path_name(count.path), path_name(EnginePath::trial_lanes));
  ASSERT_TRUE(count.target.has_value());
  EXPECT_EQ(target_name(*count.target), target_name(runnable.back()->target));
  // Every target's first slice at least.
  EXPECT_GE(count.raced, (kTargetSliceDraws / shape.k) * runnable.size());
}

}  // namespace
}  // namespace coincidenze
