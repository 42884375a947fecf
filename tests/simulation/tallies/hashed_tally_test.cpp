#include "simulation/tallies/hashed_tally.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

TEST(HashedTally, CountsEachTrialAfreshThroughEveryWrapOfItsCounters) {
  for (const ValueRangeCase c : wrapping_counter_cases()) {
    EngineResources resources = unlimited();
    HashedTally<std::uint8_t> hashed(resources, c.values, 40, c.z, 1);
    expect_counts_like_a_map(hashed, c.z, 2000, below(c.values));
  }
}

TEST(HashedTally, ThirtyTwoBitBaseStartsAgainEveryThirdTrialForHugeZ) {
  EngineResources resources = unlimited();
  HashedTally<> hashed(resources, 5, 8, std::uint32_t{1} << 30);
  expect_no_hit_while_the_base_for_a_huge_z_wraps(hashed);
}

TEST(HashedTally, GrowsWithTheTrialAndReportsFullWhenItMayNot) {
  // Room for 16 distinct values at first; 3000 distinct values need 8192 slots of 8 bytes.
  EngineResources roomy{MemoryBudget(1 << 20), &grant_everything};
  HashedTally<> growing(roomy, 1 << 30, 5000, 2, 8);
  for (std::uint32_t value = 0; value < 3000; ++value) {
    ASSERT_FALSE(growing.add(value * 7919)) << value;
  }
  EXPECT_TRUE(growing.add(0));  // the first value's count survived every growth
  EXPECT_FALSE(growing.full());

  // A budget of 1 KiB lets the table reach 64 slots (doubling again needs the old 512 bytes and
  // the new 1024 at once), which hold 32 distinct values: the 33rd cannot be placed.
  EngineResources tight{MemoryBudget(1 << 10), &grant_everything};
  HashedTally<> capped(tight, 1 << 30, 5000, 2, 8);
  expect_full_after(capped, 32);
}

}  // namespace
}  // namespace coincidenze
