#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/jump_ahead.h"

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
  std::vector<std::uint32_t> divisors = {2,       3,          6,           7,          365,
                                         1000,    65535,      65536,       65537,      100000,
                                         1000000, 2147483647, 2147483648U, 4294967295U};
  for (int count = 0; count < 50; ++count) {
    divisors.push_back(std::max<std::uint32_t>(2, static_cast<std::uint32_t>(numbers())));
  }
  const std::vector<std::uint32_t> edges = {0,   1,          2,           364,         365,
                                            366, 2147483647, 2147483648U, 4294967294U, 4294967295U};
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

}  // namespace
}  // namespace coincidenze
