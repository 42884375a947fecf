#include "simulation/engine/prefix_sorted_trial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/reference/random_source.h"
#include "simulation/reference/sorted_trial.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

std::string describe(const RunShape& shape, std::uint32_t first_prefix, std::int32_t trial) {
  return "N " + std::to_string(shape.n) + " K " + std::to_string(shape.k) + " Z " +
         std::to_string(shape.z) + " first prefix " + std::to_string(first_prefix) + " trial " +
         std::to_string(trial);
}

// Trial by trial against the reference kernel (draw, partition sort, run test with the sentinel)
// on a buffer of its own, from the same seed. The prefix buffer starts filled with the largest
// draw, which sorts to the end of every prefix: a run test that read one entry past its prefix
// would count it into a run there.
void expect_each_trial_as_the_kernel(const RunShape& shape, std::uint32_t first_prefix) {
  constexpr std::uint32_t kSeed = 2026;
  const TrialPlan plan = make_plan(shape);
  std::vector<std::int32_t> reference(sample_entries(shape.k));
  reference.back() = sentinel_for(shape.n);
  std::vector<std::int32_t> prefixes(sample_entries(shape.k),
                                     static_cast<std::int32_t>(plan.values - 1));
  prefixes.back() = sentinel_for(shape.n);
  seed_generator(kSeed);
  std::uint64_t state = kSeed;
  for (std::int32_t trial = 0; trial < shape.trials; ++trial) {
    draw_sample(shape.n, shape.k, reference.data());
    partition_sort(0, shape.k - 1, reference.data());
    const bool expected = has_equal_run(shape.z, shape.k, reference.data());
    ASSERT_EQ(prefix_sorted_trial_hits(state, plan, first_prefix, prefixes.data()), expected)
        << describe(shape, first_prefix, trial);
    ASSERT_EQ(prefixes.back(), sentinel_for(shape.n)) << describe(shape, first_prefix, trial);
    state = apply_map(plan.trial_map, state);
  }
}

TEST(PrefixSortedTrial, AnswersEachTrialAsTheSortingKernelDoes) {
  const std::vector<RunShape> shapes = {
      {300, 365, 23, 2},
      {300, 365, 88, 3},
      {200, 3, 100, 40},  // runs of the top value
      {200, 2, 1000, 520},
      {100, 2, 30, 30},
      {300, 6, 6, 3},
      {100, 2, 3, 2},
      {100, kMinInt, 40, 2},
      {100, -365, 60, 3},
      {100, 17, 33, 5},
      {40, 1000000, 3000, 2},
      {10, 100000, 20000, 3},
      {4, 1 << 30, 40000, 2},
      {3, 2147483647, 50000, 3},
      // Z near K: a prefix may leave every value out of reach, just (N = 2: about 1,432 draws
      // of each of two values after 2,864, where 1,464 are needed) or at once (Z = K).
      {200, 2, 3000, 1600},
      {20, 2147483647, 50000, 50000},
      {20, 1000, 5000, 4990},
      // Prefixes of 2^16 draws or more, gathered by value range first: 1,024 ranges (the top
      // one partial for 2^31-1 and full for -2^31), a few, and two.
      {3, 2147483647, 300'000, 3},
      {3, kMinInt, 150'000, 3},
      {3, 100'000, 150'000, 4},
      {3, 2, 200'000, 100'300},
      // Ranges of two values, about 64 draws each, with Z near the largest count: a range sorted
      // one entry short splits a run now and then, and changes some trial's answer.
      {100, 2048, 65'536, 51},
  };
  for (const RunShape& shape : shapes) {
    const TrialPlan plan = make_plan(shape);
    // The chosen first prefix, the shortest, one that cannot hold a run and the whole trial.
    for (const std::uint32_t first_prefix : {first_sorted_prefix(plan), 1U, plan.z - 1, plan.k}) {
      expect_each_trial_as_the_kernel(shape, first_prefix);
    }
  }
}

TEST(PrefixSortedTrial, FirstPrefixIsAboutTheDrawsAHitTakes) {
  struct Case {
    RunShape shape;
    std::uint32_t least;
    std::uint32_t most;
  };
  const std::vector<Case> cases = {
      // A pair among 2^31 - 1 values takes about 58,000 draws: not a sort of all 2^30.
      {{1, 2147483647, 1073741823, 2}, 50'000, 62'000},
      {{1, 365, 23, 2}, 23, 23},            // the whole trial: a pair takes about 24.6
      {{1, 365, 1000, 2}, 24, 26},          // the birthday problem's 24.6
      {{1, 1000000, 5000, 2}, 1200, 1300},  // sqrt(pi/2 * 10^6) = 1253
      // A 600th draw of one of two values comes past K, and after 864 draws (about 432 of
      // each) no value can reach 600 in the 136 left.
      {{1, 2, 1000, 600}, 864, 864},
      {{1, 2, 100000, 600}, 1100, 1200},  // about 2 * 600, less the spread of the counts
      {{1, 1000, 100, 50}, 50, 100},      // at least z, at most K
  };
  for (const Case& c : cases) {
    const std::uint32_t first = first_sorted_prefix(make_plan(c.shape));
    EXPECT_GE(first, c.least) << describe(c.shape, first, 0);
    EXPECT_LE(first, c.most) << describe(c.shape, first, 0);
  }
}

}  // namespace
}  // namespace coincidenze
