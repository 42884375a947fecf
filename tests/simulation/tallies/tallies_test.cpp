#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "simulation/tallies/direct_tally.h"
#include "simulation/tallies/hashed_tally.h"
#include "simulation/tallies/packed_tally.h"
#include "simulation/tallies/repeat_tally.h"
#include "simulation/tallies/seen_bits_tally.h"
#include "simulation/tallies/tally.h"

namespace coincidenze {
namespace {

EngineResources unlimited() { return {MemoryBudget(SIZE_MAX), &grant_everything}; }

// Picks a trial's next value from the random stream, below the tally's range.
using PickValue = std::function<std::uint32_t(std::mt19937&)>;

PickValue below(std::uint32_t values) {
  return [values](std::mt19937& numbers) { return numbers() % values; };
}

// Feeds the tally random trials of up to 40 draws and checks each add against a plain count of
// the trial's values: a trial stops at the first value that reaches z. With 8-bit counters the
// base or the stamp wraps every few trials, so the resets run many times.
template <Tally Counts>
void expect_counts_like_a_map(Counts& tally, std::uint32_t z, int trials, const PickValue& pick) {
  std::mt19937 numbers(z * 31 + static_cast<std::uint32_t>(trials));
  for (int trial = 0; trial < trials; ++trial) {
    std::map<std::uint32_t, std::uint32_t> counts;
    // Trials of every length up to 40, so that short ones follow long ones.
    const int draws = 1 + trial % 40;
    for (int draw = 0; draw < draws; ++draw) {
      const std::uint32_t value = pick(numbers);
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
  // z = 127 is the largest an 8-bit count holds: its base starts again every trial. Up to 8
  // values the packed tally counts too.
  for (const Case c : std::vector<Case>{{5, 2},
                                        {5, 3},
                                        {50, 3},
                                        {300, 4},
                                        {20, 127},
                                        {9, 40},
                                        {2, 2},
                                        {3, 5},
                                        {4, 12},
                                        {8, 7},
                                        {8, 2}}) {
    EngineResources resources = unlimited();
    if (PackedTally::serves(c.values, c.z)) {
      PackedTally packed(resources, c.values, 40, c.z);
      expect_counts_like_a_map(packed, c.z, 2000, below(c.values));
    }
    DirectTally<std::uint8_t> direct(resources, c.values, 40, c.z);
    expect_counts_like_a_map(direct, c.z, 2000, below(c.values));
    HashedTally<std::uint8_t> hashed(resources, c.values, 40, c.z, 1);
    expect_counts_like_a_map(hashed, c.z, 2000, below(c.values));
    if (c.z == 2) {
      // An 8-bit stamp wraps every 255 trials.
      RepeatTally<std::uint8_t> repeat(resources, c.values, 40, c.z);
      expect_counts_like_a_map(repeat, c.z, 2000, below(c.values));
    }
  }
}

// Values over 2^30 that leave the same mark in the seen-bits filter two by two: 12 such pairs.
std::vector<std::uint32_t> values_sharing_marks() {
  std::map<std::pair<std::size_t, std::uint64_t>, std::uint32_t> first_of_mark;
  std::vector<std::uint32_t> pairs;
  for (std::uint32_t value = 1U << 29; pairs.size() < 24; ++value) {
    const SeenBitsTally::Mark mark = SeenBitsTally::filter_mark(value);
    const auto [at, fresh] = first_of_mark.try_emplace({mark.word, mark.bits}, value);
    if (!fresh) {
      pairs.insert(pairs.end(), {at->second, value});
      first_of_mark.erase(at);
    }
  }
  return pairs;
}

// The seen-bits tally in both its modes. Exact: a bit per value; short trials over 2^20 values
// clear only the words they touched, long ones over 300 values the whole table. Filtered: each
// value shares its mark with another, so that half the marks found set are false alarms that
// the trial's earlier draws must refute, and true repeats hide among them.
TEST(SeenBitsTally, CountsEachTrialAfreshInBothModes) {
  struct Case {
    const char* mode;
    std::uint32_t values;
    PickValue pick;
  };
  const std::vector<std::uint32_t> sharing = values_sharing_marks();
  const std::vector<Case> cases = {
      {"exact, whole table cleared", 300, below(300)},
      {"exact, touched words cleared", std::uint32_t{1} << 20,
       [](std::mt19937& numbers) { return (numbers() % 64) * 16411; }},
      {"filtered", std::uint32_t{1} << 30,
       [&sharing](std::mt19937& numbers) { return sharing[numbers() % sharing.size()]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(SeenBitsTally::serves(c.values, 40, 2));
    EngineResources resources = unlimited();
    SeenBitsTally tally(resources, c.values, 40, 2);
    ASSERT_TRUE(tally.made());
    expect_counts_like_a_map(tally, 2, 3000, c.pick);
  }
}

// Every value's count climbs to z - 1 together, then each value in turn takes the add that
// reaches z: at the largest z of each field width, a carry into the next field would show as a
// hit too early or too late.
TEST(PackedTally, ReachesZInEveryFieldAtTheLargestZOfItsWidth) {
  struct Case {
    std::uint32_t values;
    std::uint32_t z;
  };
  for (const Case c : std::vector<Case>{{4, 1U << 15}, {3, 1U << 15}, {8, 1U << 7}, {5, 100}}) {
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
  struct Case {
    std::uint32_t values;
    std::uint32_t z;
  };
  for (const Case c : std::vector<Case>{{2, 600}, {3, 2}, {4, 1025}, {4, 1U << 15}}) {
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
