#include "simulation/kernels/portable/packed_count_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/core/trial_plan.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The first seed whose first K draws among two values are all equal.
std::uint32_t seed_of_equal_draws(std::int32_t k) {
  for (std::uint32_t seed = 0;; ++seed) {
    std::uint64_t state = step_state(seed);
    const std::int32_t first = output_of(state) % 2;
    std::int32_t equal = 1;
    while (equal < k && output_of(state = step_state(state)) % 2 == first) {
      ++equal;
    }
    if (equal == k) {
      return seed;
    }
  }
}

// A 4-bit field holds a count up to 15 once 8 - Z is added: K = Z + 7 equal draws fill it to
// the top, and K = Z + 8 would carry into the next field and lose the hit. The kernel must
// count the first and must not take the second. The trial counts alone and among four side by
// side.
TEST(PackedCountKernel, CountsAFieldFilledToTheTopAndTakesNoShapeThatOverflowsIt) {
  for (std::int32_t z = 2; z <= 8; ++z) {
    for (const std::int32_t k : {z + 7, z + 8}) {
      const RunShape one{1, 2, k, z};
      const TrialPlan plan = make_plan(one);
      if (k == z + 7) {
        ASSERT_TRUE(PackedCountKernel::fits(plan)) << describe(0, one);
      }
      if (!PackedCountKernel::fits(plan)) {
        continue;
      }
      const std::uint32_t seed = seed_of_equal_draws(k);
      const PackedCountKernel kernel(plan);
      EXPECT_EQ(kernel.count_trials(seed, 1), hits_by_sorting(seed, one)) << describe(seed, one);
      const RunShape four{4, 2, k, z};
      EXPECT_EQ(kernel.count_trials(seed, 4), hits_by_sorting(seed, four)) << describe(seed, four);
    }
  }
}

// Up to 16 values, Z up to 8 and K up to Z + 7: each bound at its edge, N of either sign.
TEST(PackedCountKernel, FitsUpToSixteenValuesZOfEightAndZPlusSevenDraws) {
  struct Case {
    RunShape shape;
    bool fits;
  };
  const std::vector<Case> cases = {
      {{1, 16, 15, 8}, true},  // the largest shape
      {{1, -16, 15, 8}, true},  {{1, 9, 9, 2}, true},
      {{1, 17, 15, 8}, false},                            // one value too many
      {{1, -17, 15, 8}, false}, {{1, 16, 16, 9}, false},  // Z one too large
      {{1, 16, 16, 8}, false},                            // one draw too many
      {{1, 16, 10, 2}, false},  {{1, kMinInt, 15, 8}, false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(settled_hits(c.shape)) << describe(0, c.shape);
    EXPECT_EQ(PackedCountKernel::fits(make_plan(c.shape)), c.fits) << describe(0, c.shape);
  }
}

// The first seed whose trial of K draws among N values holds Z draws of `value`.
std::uint32_t seed_of_z_draws_of(std::int32_t n, std::int32_t k, std::int32_t z,
                                 std::int32_t value) {
  for (std::uint32_t seed = 0;; ++seed) {
    std::uint64_t state = seed;
    std::int32_t drawn = 0;
    for (std::int32_t draw = 0; draw < k; ++draw) {
      state = step_state(state);
      drawn += output_of(state) % n == value ? 1 : 0;
    }
    if (drawn >= z) {
      return seed;
    }
  }
}

// Sixteen values, the largest K for each Z: a hit in the top field (bit 63 of the word) at the
// largest shape, and runs of trials, alone and four side by side, against the sorting loop.
TEST(PackedCountKernel, CountsAtTheLargestShapeOfEachZ) {
  const RunShape largest{1, 16, 15, 8};
  const std::uint32_t top = seed_of_z_draws_of(16, 15, 8, 15);
  ASSERT_EQ(hits_by_sorting(top, largest), 1) << describe(top, largest);
  EXPECT_EQ(PackedCountKernel(make_plan(largest)).count_trials(top, 1), 1)
      << describe(top, largest);
  for (std::int32_t z = 2; z <= 8; ++z) {
    for (const std::int32_t trials : {2001, 4}) {
      const RunShape shape{trials, 16, z + 7, z};
      const auto seed = static_cast<std::uint32_t>(z + trials);
      const PackedCountKernel kernel(make_plan(shape));
      EXPECT_EQ(kernel.count_trials(seed, static_cast<std::uint64_t>(trials)),
                hits_by_sorting(seed, shape))
          << describe(seed, shape);
    }
  }
}

}  // namespace
}  // namespace coincidenze
