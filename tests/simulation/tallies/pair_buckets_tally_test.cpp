#include "simulation/tallies/pair_buckets_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/arithmetic/fibonacci_hash.h"
#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

TEST(PairBucketsTally, FindsEachTrialsFirstRepeatAndNothingElse) {
  // Few values repeat within a trial's 40 draws; many values rarely do. The top of the largest
  // range (N = -2^31) checks that value + 1 never passes for a bucket's fill word.
  for (const std::uint32_t values : {3U, 50U, 5000U}) {
    EngineResources resources = unlimited();
    PairBucketsTally pairs(resources, values, 40, 2);
    expect_counts_like_a_map(pairs, 2, 2000, below(values));
  }
  EngineResources resources = unlimited();
  PairBucketsTally top(resources, 2147483647, 40, 2);
  expect_counts_like_a_map(top, 2, 2000,
                           [](std::mt19937& numbers) { return 2147483646 - numbers() % 30; });
}

// A value's home in the first table: 512 buckets, picked by the top 9 bits of its Fibonacci hash.
std::uint64_t home_of(std::uint32_t value) { return fibonacci_place(value, 55); }

// The first `count` values whose home is `bucket`, leaving out `but`.
std::vector<std::uint32_t> values_at_home(std::uint64_t bucket, std::size_t count,
                                          std::uint32_t but = UINT32_MAX) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t value = 0; found.size() < count; ++value) {
    if (home_of(value) == bucket && value != but) {
      found.push_back(value);
    }
  }
  return found;
}

// A bucket's fill word counts its values, 1 to 7: the values 0 to 6, whose keys are those
// counts, must not be found in it.
TEST(PairBucketsTally, NeverTakesAFillWordForAValue) {
  EngineResources resources = unlimited();
  PairBucketsTally pairs(resources, 1U << 31, 100, 2);
  for (std::uint32_t value = 0; value < 7; ++value) {
    for (const std::uint32_t other : values_at_home(home_of(value), value + 1, value)) {
      ASSERT_FALSE(pairs.add(other)) << other;
    }
    EXPECT_FALSE(pairs.add(value)) << value;
    EXPECT_TRUE(pairs.add(value)) << value;
    pairs.next_trial();
  }
}

// Twenty values share the last bucket's home: they fill it and pass on to the first bucket,
// where values of its own home follow them. Each is new once and a repeat after.
TEST(PairBucketsTally, FindsValuesThatPassedAFullBucketAndWrapped) {
  std::vector<std::uint32_t> values = values_at_home(511, 20);
  for (const std::uint32_t value : values_at_home(0, 6)) {
    values.push_back(value);
  }
  EngineResources resources = unlimited();
  PairBucketsTally pairs(resources, 1U << 31, 100, 2);
  for (int trial = 0; trial < 3; ++trial) {
    for (const std::uint32_t value : values) {
      ASSERT_FALSE(pairs.add(value)) << "trial " << trial << ", value " << value;
    }
    for (const std::uint32_t value : values) {
      EXPECT_TRUE(pairs.add(value)) << "trial " << trial << ", value " << value;
    }
    pairs.next_trial();
  }
}

TEST(PairBucketsTally, GrowsWithTheTrialAndReportsFullWhenItMayNot) {
  // 3000 distinct values outgrow the first 4096 slots; every one survives the growth.
  EngineResources roomy = unlimited();
  PairBucketsTally growing(roomy, 1U << 30, 5000, 2);
  for (std::uint32_t value = 0; value < 3000; ++value) {
    ASSERT_FALSE(growing.add(value * 7919)) << value;
  }
  for (std::uint32_t value = 0; value < 3000; ++value) {
    ASSERT_TRUE(growing.add(value * 7919)) << value;
  }
  EXPECT_FALSE(growing.full());

  // A budget of 24 KiB holds the first table of 16 KiB but not it and one of 32 KiB at once:
  // 2048 distinct values fill it to half, and the next cannot be placed.
  EngineResources tight{MemoryBudget(24 << 10), &grant_everything};
  PairBucketsTally capped(tight, 1U << 30, 5000, 2);
  expect_full_after(capped, 2048);
}

}  // namespace
}  // namespace coincidenze
