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

// Feeds each tally the same draws over several trials; `reaches` says after which draws some
// value reaches z in that trial.
template <typename Tally>
void expect_tally_restarts_each_trial(std::uint32_t z, const std::vector<bool>& reaches) {
  const std::vector<std::uint32_t> draws = {4, 1, 4, 4, 0, 1};
  Tally tally(5, 8, z);
  for (int trial = 0; trial < 6; ++trial) {
    std::vector<bool> reached;
    for (std::size_t index = 0; index < reaches.size(); ++index) {
      reached.push_back(tally.add(draws[index]));
    }
    EXPECT_EQ(reached, reaches) << "z " << z << " trial " << trial;
    tally.next_trial();
  }
}

TEST(ValueTally, CountsRestartWithEachTrialEvenWhenTheBaseWraps) {
  // A trial stops adding at the first value that reaches z.
  const std::vector<bool> third_four = {false, false, false, true};
  expect_tally_restarts_each_trial<DirectTally>(3, third_four);
  expect_tally_restarts_each_trial<HashedTally>(3, third_four);
  // z = 2^30 makes the base start again from 0 every other trial.
  const std::vector<bool> never = {false, false, false, false, false, false};
  expect_tally_restarts_each_trial<DirectTally>(std::uint32_t{1} << 30, never);
  expect_tally_restarts_each_trial<HashedTally>(std::uint32_t{1} << 30, never);
  const std::vector<bool> second_four = {false, false, true};
  expect_tally_restarts_each_trial<RepeatTally>(2, second_four);
  expect_tally_restarts_each_trial<DirectTally>(2, second_four);
  expect_tally_restarts_each_trial<HashedTally>(2, second_four);
}

}  // namespace
}  // namespace coincidenze
