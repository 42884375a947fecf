#include "simulation/kernels/trial_lanes/trial_lanes_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "support/sorting_oracle.h"
#include "support/target_flags.h"

namespace coincidenze {
namespace {

// Every test below runs once on each target the build compiled. A target the processor cannot
// run is skipped, saying so; TrialLanesTargets.RunsEveryTargetTheProcessorOffers makes sure that
// no target is skipped that the processor could run.
class TrialLanesOn : public testing::TestWithParam<const LanesTarget*> {
 protected:
  void SetUp() override {
    if (!runs_target(GetParam()->target, processor_features())) {
      GTEST_SKIP() << "this processor cannot run " << target_name(GetParam()->target);
    }
  }
  TrialLanesKernel kernel_for(const RunShape& shape) const {
    return TrialLanesKernel(make_plan(shape), *GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(EachTarget, TrialLanesOn, testing::ValuesIn(lanes_targets()),
                         [](const testing::TestParamInfo<const LanesTarget*>& info) {
                           return std::string(target_name(info.param->target));
                         });

// The processor's own report of its instructions (target_flags.h), read apart from the engine's
// detection: every compiled target whose instructions it reports runs here, and none other.
TEST(TrialLanesTargets, RunsEveryTargetTheProcessorOffers) {
  ASSERT_FALSE(lanes_targets().empty()) << "this build compiled no target of the trial lanes";
  for (const LanesTarget* target : lanes_targets()) {
    const std::optional<bool> reported = processor_reports(target->target);
    if (!reported) {
      GTEST_SKIP() << "the processor's own report cannot be read here";
    }
    EXPECT_EQ(runs_target(target->target, processor_features()), *reported)
        << target_name(target->target);
  }
}

// Up to 128 draws, whatever Z, of two values or more.
TEST(TrialLanesKernel, FitsUpTo128Draws) {
  struct Case {
    RunShape shape;
    bool fits;
  };
  const std::vector<Case> cases = {
      {{1, 2147483647, 128, 2}, true},  {{1, kMinInt, 128, 128}, true}, {{1, 2, 128, 65}, true},
      {{1, 2147483647, 129, 2}, false}, {{1, 365, 129, 129}, false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(settled_hits(c.shape)) << describe(0, c.shape);
    EXPECT_EQ(TrialLanesKernel::fits(make_plan(c.shape)), c.fits) << describe(0, c.shape);
  }
  // One value: its runs need no draw, and the remainders by halves need two values or more.
  for (const RunShape& one : {RunShape{1, 1, 2, 2}, RunShape{1, -1, 128, 3}}) {
    EXPECT_FALSE(TrialLanesKernel::fits(make_plan(one))) << describe(0, one);
  }
}

// The kernel alone at the edges of its ways of counting: the most draws compared pair by pair
// (4) and one more, the most sorted in registers (32) and one more, and the most of all (128);
// N on both sides of the 16-bit lanes' 65,536, at the ends of the range, and two values with the
// least Z that leaves 128 draws open. 101 trials: whole groups of lanes (4 to 32 trials, by
// target) and a partial last one.
TEST_P(TrialLanesOn, MatchesTheSortingLoopAtItsLargestShapes) {
  std::vector<RunShape> shapes;
  for (const std::int32_t k : {4, 5, 32, 33, 128}) {
    for (const std::int32_t n : {365, 65536, 65537, 2147483647, kMinInt, -365}) {
      for (const std::int32_t z : {2, 3, k}) {
        shapes.push_back({101, n, k, z});
      }
    }
  }
  shapes.push_back({101, 2, 128, 65});
  shapes.push_back({101, -3, 128, 50});
  for (const RunShape& shape : shapes) {
    const auto seed = static_cast<std::uint32_t>(shape.n) ^ static_cast<std::uint32_t>(shape.k);
    EXPECT_EQ(kernel_for(shape).count_trials(seed, 101), hits_by_sorting(seed, shape))
        << describe(seed, shape);
  }
}

// The first seed whose trial of K draws among kValues holds both `low` and kValues - 1, one of
// them first, and no value twice: the two alone would make it a hit if they looked alike. Only
// seeds whose first draw is one of them are drawn on, so most seeds cost one step.
constexpr std::int32_t kValues = 65'537;
std::uint32_t seed_of_lone_top_draw_and(std::int32_t k, std::int32_t low) {
  constexpr std::int32_t kTop = kValues - 1;
  std::vector<std::int32_t> draws(static_cast<std::size_t>(k));
  for (std::uint32_t seed = 0;; ++seed) {
    const auto first = static_cast<std::int32_t>(output_of(step_state(seed)) % kValues);
    if (first != low && first != kTop) {
      continue;
    }
    seed_generator(seed);
    std::generate(draws.begin(), draws.end(), [] { return random_below(kValues); });
    std::sort(draws.begin(), draws.end());
    if (std::binary_search(draws.begin(), draws.end(), low) && draws.back() == kTop &&
        std::adjacent_find(draws.begin(), draws.end()) == draws.end()) {
      return seed;
    }
  }
}

// Among 65,537 values the draw 65,536 does not fit a 16-bit lane: were such a shape given
// narrow lanes, it would be saturated to 65,535 (or cut to 0) and a trial holding both would
// show a pair it does not have. Such trials come up about once in 4 million at K = 32, too
// rarely for random tables, so the seeds are searched for: K = 32 (the network in registers)
// and 128 (in memory).
TEST_P(TrialLanesOn, KeepsTheTopDrawApartFromItsNeighbourAt65537Values) {
  struct Case {
    std::int32_t k;
    std::int32_t low;
  };
  for (const Case c : {Case{32, 65535}, Case{128, 65535}, Case{128, 0}}) {
    const RunShape shape{1, kValues, c.k, 2};
    const std::uint32_t seed = seed_of_lone_top_draw_and(c.k, c.low);
    EXPECT_EQ(kernel_for(shape).count_trials(seed, 1), hits_by_sorting(seed, shape))
        << describe(seed, shape) << " with draws " << c.low << " and 65536";
  }
}

}  // namespace
}  // namespace coincidenze
