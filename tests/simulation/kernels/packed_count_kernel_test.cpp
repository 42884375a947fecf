#include "simulation/kernels/portable/packed_count_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace coincidenze
