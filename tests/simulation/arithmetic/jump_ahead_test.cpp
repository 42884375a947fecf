/*
 * Checks that the map steps_map builds for a count, applied once to a state, lands where that many
 * single steps do.
 */
#include "simulation/arithmetic/jump_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace coincidenze {
namespace {

TEST(StepsMap, EqualsThatManySingleSteps) {
  for (const std::uint64_t seed : {0ULL, 1ULL, 0xFFFFFFFFULL, 0x9630EBE3ULL}) {
    std::uint64_t state = seed;
    for (std::uint64_t count = 0; count <= 300; ++count) {
      // Compared before stepping, so count 0 checks that the map of no steps leaves the seed
      // unchanged.
      ASSERT_EQ(apply_map(steps_map(count), seed), state) << "seed " << seed << " count " << count;
      state = step_state(state);
    }
  }
}

TEST(StepsMap, ComposesForLargeCounts) {
  // 2^62 steps split two ways must land on the same state; the full period 2^64 returns home.
  const std::uint64_t a = (std::uint64_t{1} << 62) - 12345;
  const std::uint64_t start = 987654321;
  EXPECT_EQ(apply_map(steps_map(a), apply_map(steps_map(12345), start)),
            apply_map(steps_map(std::uint64_t{1} << 62), start));
  // 2^64 does not fit the 64-bit count, so the full period is reached by applying its half twice.
  const AffineMap half = steps_map(std::uint64_t{1} << 63);
  EXPECT_EQ(apply_map(half, apply_map(half, start)), start);
  // Without this, a map that changed nothing would pass the check above.
  EXPECT_NE(apply_map(half, start), start);
}

}  // namespace
}  // namespace coincidenze
