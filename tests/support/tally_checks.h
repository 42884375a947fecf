// Checks every tally's test file shares: random trials against a plain count of their values,
// the shapes whose counters wrap, the base of 32-bit counters for a huge z, and a growing tally
// that its budget stops.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "simulation/tallies/tally.h"

namespace coincidenze {

// Picks a trial's next value from the random stream, below the tally's range.
using PickValue = std::function<std::uint32_t(std::mt19937&)>;

inline PickValue below(std::uint32_t values) {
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

struct ValueRangeCase {
  std::uint32_t values;
  std::uint32_t z;
};

// Value ranges and z for tallies with 8-bit counters or stamps, each fed 2000 trials. z = 127 is
// the largest an 8-bit count holds: its base starts again every trial. Up to 8 values the packed
// tally counts too; z = 2 suits the repeat tally.
inline std::vector<ValueRangeCase> wrapping_counter_cases() {
  return {{5, 2}, {5, 3}, {50, 3}, {300, 4}, {20, 127}, {9, 40},
          {2, 2}, {3, 5}, {4, 12}, {8, 7},   {8, 2}};
}

// With z = 2^30 a 32-bit base moves 0, 2^30, 2^31 and then starts again from 0: three draws of
// one value never reach z, however many trials came before.
template <typename Counts>
void expect_no_hit_while_the_base_for_a_huge_z_wraps(Counts& tally) {
  for (int trial = 0; trial < 7; ++trial) {
    for (const std::uint32_t value : {4U, 1U, 4U, 4U}) {
      EXPECT_FALSE(tally.add(value)) << trial;
    }
    tally.next_trial();
  }
}

// Adds the distinct values 0, 1, 2, ... to a growing tally that its budget stops: the first
// `placed` go in, the next stops the trial as full, and the next trial starts empty and not full.
template <Tally Counts>
void expect_full_after(Counts& tally, std::uint32_t placed) {
  ASSERT_TRUE(tally.made());
  std::uint32_t value = 0;
  while (!tally.add(value)) {
    ++value;
  }
  EXPECT_EQ(value, placed);
  EXPECT_TRUE(tally.full());
  tally.next_trial();
  EXPECT_FALSE(tally.full());
  EXPECT_FALSE(tally.add(0));
}

}  // namespace coincidenze
