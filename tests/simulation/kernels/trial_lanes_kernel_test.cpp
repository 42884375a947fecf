#include "simulation/kernels/avx512/trial_lanes_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "support/sorting_oracle.h"
#include "support/vector_remainder.h"

namespace coincidenze {
namespace {

TEST(TrialLanesKernel, VectorRemainderAgreesWithPlainRemainder) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  expect_remainders_agree_with_plain_remainder<TrialLanesKernel>();
}

// Up to 128 draws, whatever N and Z.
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
}

// The kernel alone at the edges of its ways of counting: the most draws compared pair by pair
// (4) and one more, the most sorted in registers (32) and one more, and the most of all (128);
// N on both sides of the 16-bit lanes' 65,536, at the ends of the range, and two values with the
// least Z that leaves 128 draws open. 100 trials: whole groups of 32 or 16 lanes and a partial
// last one.
TEST(TrialLanesKernel, MatchesTheSortingLoopAtItsLargestShapes) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  std::vector<RunShape> shapes;
  for (const std::int32_t k : {4, 5, 32, 33, 128}) {
    for (const std::int32_t n : {365, 65536, 65537, 2147483647, kMinInt, -365}) {
      for (const std::int32_t z : {2, 3, k}) {
        shapes.push_back({100, n, k, z});
      }
    }
  }
  shapes.push_back({100, 2, 128, 65});
  shapes.push_back({100, -3, 128, 50});
  for (const RunShape& shape : shapes) {
    const auto seed = static_cast<std::uint32_t>(shape.n) ^ static_cast<std::uint32_t>(shape.k);
    const TrialLanesKernel kernel(make_plan(shape));
    EXPECT_EQ(kernel.count_trials(seed, 100), hits_by_sorting(seed, shape))
        << describe(seed, shape);
  }
}

// The first seed whose trial of 128 draws among 65,537 values holds both `low` and 65,536 and no
// two equal draws.
std::uint32_t seed_of_draws_with_the_top_value_and(std::int32_t low) {
  std::vector<std::int32_t> draws(128);
  for (std::uint32_t seed = 0;; ++seed) {
    std::uint64_t state = seed;
    for (std::int32_t& draw : draws) {
      state = step_state(state);
      draw = output_of(state) % 65537;
    }
    if (std::count(draws.begin(), draws.end(), low) == 1 &&
        std::count(draws.begin(), draws.end(), 65536) == 1) {
      std::sort(draws.begin(), draws.end());
      if (std::adjacent_find(draws.begin(), draws.end()) == draws.end()) {
        return seed;
      }
    }
  }
}

// 65,536 values are the most whose draws fit 16-bit lanes. With one more, a trial's draw 65,536
// must stay apart from 0 (which it becomes when cut to 16 bits) and from 65,535 (when saturated):
// trials without a pair that hold both.
TEST(TrialLanesKernel, KeepsTheTopDrawOf65537ValuesApart) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  for (const std::int32_t low : {0, 65535}) {
    const RunShape shape{1, 65537, 128, 2};
    const std::uint32_t seed = seed_of_draws_with_the_top_value_and(low);
    ASSERT_EQ(hits_by_sorting(seed, shape), 0) << describe(seed, shape);
    EXPECT_EQ(TrialLanesKernel(make_plan(shape)).count_trials(seed, 1), 0)
        << describe(seed, shape) << " with draws " << low << " and 65536";
  }
}

}  // namespace
}  // namespace coincidenze
