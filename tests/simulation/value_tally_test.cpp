#include "simulation/value_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace coincidenze {
namespace {

EngineResources unlimited() { return {MemoryBudget(SIZE_MAX), &grant_everything}; }

// Feeds the tally random trials and checks each add against a plain count of the trial's values:
// a trial stops at the first value that reaches z. With 8-bit counters the base or the stamp
// wraps every few trials, so the resets run many times.
template <typename Tally>
void expect_counts_like_a_map(Tally& tally, std::uint32_t values, std::uint32_t z, int trials) {
  std::mt19937 draws(values * 31 + z);
  for (int trial = 0; trial < trials; ++trial) {
    std::map<std::uint32_t, std::uint32_t> counts;
    for (int draw = 0; draw < 40; ++draw) {
      const std::uint32_t value = draws() % values;
      const bool reached = ++counts[value] >= z;
      ASSERT_EQ(tally.add(value), reached) << "trial " << trial << " draw " << draw;
      if (reached) {
        break;
      }
    }
    tally.next_trial();
  }
}

TEST(ValueTally, CountsEachTrialAfreshThroughEveryWrapOfItsCounters) {
  struct Case {
    std::uint32_t values;
    std::uint32_t z;
  };
  // z = 127 is the largest an 8-bit count holds: its base starts again every trial.
  for (const Case c : std::vector<Case>{{5, 2}, {5, 3}, {50, 3}, {300, 4}, {20, 127}, {9, 40}}) {
    EngineResources resources = unlimited();
    DirectTally<std::uint8_t> direct(resources, c.values, 40, c.z);
    expect_counts_like_a_map(direct, c.values, c.z, 2000);
    HashedTally<std::uint8_t> hashed(resources, c.values, 40, c.z, 1);
    expect_counts_like_a_map(hashed, c.values, c.z, 2000);
    if (c.z == 2) {
      // An 8-bit stamp wraps every 255 trials.
      RepeatTally<std::uint8_t> repeat(resources, c.values, 40, c.z);
      expect_counts_like_a_map(repeat, c.values, c.z, 2000);
    }
  }
}

TEST(ValueTally, ThirtyTwoBitBaseStartsAgainEveryThirdTrialForHugeZ) {
  // With z = 2^30 the base moves 0, 2^30, 2^31 and then starts again from 0.
  EngineResources resources = unlimited();
  const std::uint32_t z = std::uint32_t{1} << 30;
  DirectTally<> direct(resources, 5, 8, z);
  HashedTally<> hashed(resources, 5, 8, z);
  for (int trial = 0; trial < 7; ++trial) {
    for (const std::uint32_t value : {4U, 1U, 4U, 4U}) {
      EXPECT_FALSE(direct.add(value)) << trial;
      EXPECT_FALSE(hashed.add(value)) << trial;
    }
    direct.next_trial();
    hashed.next_trial();
  }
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
  ASSERT_TRUE(capped.made());
  std::uint32_t value = 0;
  while (!capped.add(value)) {
    ++value;
  }
  EXPECT_EQ(value, 32U);
  EXPECT_TRUE(capped.full());
  capped.next_trial();
  EXPECT_FALSE(capped.full());
  EXPECT_FALSE(capped.add(0));  // the new trial starts empty
}

}  // namespace
}  // namespace coincidenze
