#include "simulation/kernels/avx512/conflict_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "support/sorting_oracle.h"
#include "support/vector_remainder.h"

namespace coincidenze {
namespace {

TEST(ConflictKernel, VectorRemainderAgreesWithPlainRemainder) {
  if (!processor_features().avx512_conflict) {
    GTEST_SKIP() << "this processor has no AVX-512 conflict detection";
  }
  expect_remainders_agree_with_plain_remainder<ConflictKernel>();
}

// The first seed whose first trial of `shape` holds Z equal draws only once its last draw is in:
// the trial a kernel that ignores its last draw gets wrong.
std::uint32_t seed_completed_by_last_draw(const RunShape& shape) {
  const std::uint32_t values = value_range(shape.n);
  for (std::uint32_t seed = 0;; ++seed) {
    std::vector<std::uint32_t> counts(values, 0);
    std::uint64_t state = seed;
    std::int32_t reached_at = -1;
    for (std::int32_t draw = 0; draw < shape.k && reached_at < 0; ++draw) {
      state = step_state(state);
      const auto value = static_cast<std::uint32_t>(output_of(state)) % values;
      if (++counts[value] == static_cast<std::uint32_t>(shape.z)) {
        reached_at = draw;
      }
    }
    if (reached_at == shape.k - 1) {
      return seed;
    }
  }
}

// The kernel holds 24 draws in its lanes: at K = 24 it must see a hit made by the last draw,
// and it must not take K = 25, whose last draw it would never compute.
TEST(ConflictKernel, CountsATrialCompletedByItsLastDrawUpToItsBound) {
  if (!processor_features().avx512_conflict) {
    GTEST_SKIP() << "this processor has no AVX-512 conflict detection";
  }
  for (const RunShape shape : {RunShape{1, 365, 24, 2}, RunShape{1, 30, 24, 3},
                               RunShape{1, 365, 25, 2}, RunShape{1, 30, 25, 3}}) {
    const TrialPlan plan = make_plan(shape);
    if (shape.k == 24) {
      ASSERT_TRUE(ConflictKernel::fits(plan)) << describe(0, shape);
    }
    if (ConflictKernel::fits(plan)) {
      const std::uint32_t seed = seed_completed_by_last_draw(shape);
      EXPECT_EQ(ConflictKernel(plan).count_trials(seed, 1), hits_by_sorting(seed, shape))
          << describe(seed, shape);
    }
  }
}

}  // namespace
}  // namespace coincidenze
