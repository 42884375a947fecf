#include "simulation/tallies/packed_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

TEST(PackedTally, CountsEachTrialAfreshLikeTheOtherValueTallies) {
  for (const ValueRangeCase c : wrapping_counter_cases()) {
    if (PackedTally::serves(c.values, c.z)) {
      EngineResources resources = unlimited();
      PackedTally packed(resources, c.values, 40, c.z);
      expect_counts_like_a_map(packed, c.z, 2000, below(c.values));
    }
  }
}

// Every value's count climbs to z - 1 together, then each value in turn takes the add that
// reaches z: at the largest z of each field width, a carry into the next field would show as a
// hit too early or too late.
TEST(PackedTally, ReachesZInEveryFieldAtTheLargestZOfItsWidth) {
  for (const ValueRangeCase c :
       std::vector<ValueRangeCase>{{4, 1U << 15}, {3, 1U << 15}, {8, 1U << 7}, {5, 100}}) {
    ASSERT_TRUE(PackedTally::serves(c.values, c.z));
    for (std::uint32_t last = 0; last < c.values; ++last) {
      EngineResources resources = unlimited();
      PackedTally packed(resources, c.values, 0, c.z);
      for (std::uint32_t round = 1; round < c.z; ++round) {
        for (std::uint32_t value = 0; value < c.values; ++value) {
          ASSERT_FALSE(packed.add(value)) << "values " << c.values << " z " << c.z;
        }
      }
      EXPECT_TRUE(packed.add(last)) << "values " << c.values << " z " << c.z << " last " << last;
      packed.next_trial();
      EXPECT_FALSE(packed.add(last)) << "values " << c.values << " z " << c.z;
    }
  }
  EXPECT_FALSE(PackedTally::serves(5, 129));
  EXPECT_FALSE(PackedTally::serves(9, 2));
  EXPECT_FALSE(PackedTally::serves(4, (1U << 15) + 1));
}

// Whole blocks of draws at once: random blocks (some of a single value, the most a field takes
// at once) against plain counts, and after each block the draws left that just reach z and
// just do not.
TEST(PackedTally, AddsBlockCountsAndSeesWhenZIsOutOfReach) {
  for (const ValueRangeCase c :
       std::vector<ValueRangeCase>{{2, 600}, {3, 2}, {4, 1025}, {4, 1U << 15}}) {
    EngineResources resources = unlimited();
    PackedTally packed(resources, c.values, 0, c.z);
    ASSERT_TRUE(packed.counts_blocks());
    std::mt19937 numbers(c.z);
    for (int trial = 0; trial < 200; ++trial) {
      std::uint32_t counts[4] = {};
      for (bool reached = false; !reached;) {
        const std::uint32_t size = numbers() % 3 == 0 ? 1024 : numbers() % 1025;
        const std::uint32_t single = numbers() % 2 == 0 ? numbers() % c.values : c.values;
        std::uint64_t block = 0;
        for (std::uint32_t draw = 0; draw < size; ++draw) {
          const std::uint32_t value = single < c.values ? single : numbers() % c.values;
          ++counts[value];
          block += std::uint64_t{1} << (16 * value);
        }
        const std::uint32_t most = *std::max_element(counts, counts + 4);
        reached = most >= c.z;
        const std::string at = "values " + std::to_string(c.values) + " z " + std::to_string(c.z) +
                               " trial " + std::to_string(trial);
        ASSERT_EQ(packed.add_counts(block), reached) << at;
        if (!reached) {
          for (const std::uint32_t left : {0U, c.z - most - 1, c.z - most, c.z - 1, c.z, ~0U}) {
            ASSERT_EQ(packed.out_of_reach(left), std::uint64_t{most} + left < c.z)
                << at << " left " << left;
          }
        }
      }
      packed.next_trial();
    }
  }
  EngineResources resources = unlimited();
  EXPECT_FALSE(PackedTally(resources, 5, 0, 2).counts_blocks());
}

}  // namespace
}  // namespace coincidenze
