/*
 * Holds three arithmetic shortcuts to slower references: jump maps to repeated single steps, a
 * prepared remainder to %, and a high product built from halves to the compiler's 128-bit one. The
 * tests share no state, and their generators have fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/jump_ahead.h"
#include "simulation/wide_multiply.h"

namespace coincidenze {
namespace {

TEST(StepsMap, EqualsThatManySingleSteps) {
  for (const std::uint64_t seed : {0ULL, 1ULL, 0xFFFFFFFFULL, 0x9630EBE3ULL}) {
    std::uint64_t state = seed;
    for (std::uint64_t count = 0; count <= 300; ++count) {
      // Compared before stepping, so count 0 demands the identity map and count 300 exactly 300
      // steps.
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
  // A 64-bit count cannot hold 2^64, so the full period is taken as two halves.
  const AffineMap half = steps_map(std::uint64_t{1} << 63);
  EXPECT_EQ(apply_map(half, apply_map(half, start)), start);
  // Rules out an identity map, which would pass the check above.
  EXPECT_NE(apply_map(half, start), start);
}

TEST(FastRemainder, AgreesWithPlainRemainder) {
  std::mt19937 numbers(7);
  std::vector<std::uint32_t> divisors = {2,       3,          6,           7,          365,
                                         1000,    65535,      65536,       65537,      100000,
                                         1000000, 2147483647, 2147483648U, 4294967295U};
  for (int count = 0; count < 50; ++count) {
    // The floor of 2 keeps out 0, for which r % d is undefined, and 1.
    divisors.push_back(std::max<std::uint32_t>(2, static_cast<std::uint32_t>(numbers())));
  }
  // Neighbours of a divisor and of the 31- and 32-bit limits: 364, 365 and 366 by 365 leave 364, 0
  // and 1.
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

TEST(HighProduct, PortableHalvesAgreeWithTheCompilersWideProduct) {
  std::mt19937_64 numbers(11);
  // These sit around the 32-bit split and the top, where carries between halves matter: UINT64_MAX
  // squared is 2^128 - 2^65 + 1, whose high half is 2^64 - 2.
  std::vector<std::uint64_t> operands = {
      0, 1, 2, 0xFFFF'FFFF, 0x1'0000'0000, 0x9E3779B97F4A7C15, UINT64_MAX - 1, UINT64_MAX};
  for (int count = 0; count < 100; ++count) {
    operands.push_back(numbers());
  }
  for (const std::uint64_t a : operands) {
    for (const std::uint64_t b : operands) {
      __extension__ using UInt128 = unsigned __int128;
      // Widening a before multiplying keeps the upper 64 bits, which a plain 64-bit product would
      // drop.
      const auto expected = static_cast<std::uint64_t>((UInt128{a} * b) >> 64);
      ASSERT_EQ(high_product_portable(a, b), expected) << a << " * " << b;
    }
  }
}

}  // namespace
}  // namespace coincidenze
