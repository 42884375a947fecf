#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/random_source.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

TEST(StepsMap, EqualsThatManySingleSteps) {
  for (const std::uint64_t seed : {0ULL, 1ULL, 0xFFFFFFFFULL, 0x9630EBE3ULL}) {
    std::uint64_t state = seed;
    for (std::uint64_t count = 0; count <= 300; ++count) {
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
  const AffineMap half = steps_map(std::uint64_t{1} << 63);
  EXPECT_EQ(apply_map(half, apply_map(half, start)), start);
  EXPECT_NE(apply_map(half, start), start);
}

TEST(FastRemainder, AgreesWithPlainRemainder) {
  std::mt19937 numbers(7);
  std::vector<std::uint32_t> divisors = {2, 3, 6, 7, 365, 1000, 65535, 65536, 65537, 100000,
                                         1000000, 2147483647, 2147483648U, 4294967295U};
  for (int count = 0; count < 50; ++count) {
    divisors.push_back(std::max<std::uint32_t>(2, static_cast<std::uint32_t>(numbers())));
  }
  const std::vector<std::uint32_t> edges = {0, 1, 2, 364, 365, 366, 2147483647, 2147483648U,
                                            4294967294U, 4294967295U};
  for (const std::uint32_t d : divisors) {
    const FastRemainder by = make_fast_remainder(d);
    std::vector<std::uint32_t> values = edges;
    for (int count = 0; count < 200; ++count) {
      values.push_back(static_cast<std::uint32_t>(numbers()));
    }
    for (const std::uint32_t r : values) {
      ASSERT_EQ(remainder_of(r, by), r % d) << "r " << r << " d " << d;
    }
  }
}

TEST(ValueTally, CountsRestartWithEachTrialEvenWhenTheStampsWrap) {
  // No count here passes 3, the least z a trial may reach. z = 2^30 makes the stamps start
  // again every other trial.
  for (const std::uint32_t z : {3U, 4U, std::uint32_t{1} << 30}) {
    DirectTally direct(5, 8, z);
    HashedTally hashed(5, 8, z);
    for (int trial = 0; trial < 6; ++trial) {
      const std::vector<std::uint32_t> draws = {4, 1, 4, 4, 0, 1};
      const std::vector<std::uint32_t> counts = {1, 1, 2, 3, 1, 2};
      for (std::size_t index = 0; index < draws.size(); ++index) {
        ASSERT_EQ(direct.add(draws[index]), counts[index]) << "z " << z << " trial " << trial;
        ASSERT_EQ(hashed.add(draws[index]), counts[index]) << "z " << z << " trial " << trial;
      }
      direct.next_trial();
      hashed.next_trial();
    }
  }
}

}  // namespace
}  // namespace coincidenze
