#include "simulation/tallies/narrow_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

// Random trials against a plain count, over ranges of several words (130 values at 4 bits fill
// 8 words and part of a ninth), for a z of each field width: 2 bits up to z = 4, 4 bits up to
// 16, 8 bits beyond.
TEST(NarrowTally, CountsEachTrialLikeAMapAtEveryFieldWidth) {
  std::vector<ValueRangeCase> cases = wrapping_counter_cases();
  cases.insert(cases.end(), {{200, 3}, {200, 4}, {130, 5}, {70, 16}, {70, 17}, {40, 39}});
  for (const ValueRangeCase c : cases) {
    EngineResources resources = unlimited();
    NarrowTally narrow(resources, c.values, 40, c.z);
    ASSERT_TRUE(narrow.made());
    expect_counts_like_a_map(narrow, c.z, 2000, below(c.values));
  }
}

// Short trials over a large table clear only the words they touched: 50 values spread over
// 49,850, so that values repeat from trial to trial and any count left over would show.
TEST(NarrowTally, ClearsWhatEachShortTrialTouchedOfALargeTable) {
  const PickValue spread = [](std::mt19937& numbers) { return numbers() % 50 * 997; };
  for (const std::uint32_t z : {2U, 3U, 5U, 17U}) {
    EngineResources resources = unlimited();
    NarrowTally narrow(resources, 50 * 997, 40, z);
    expect_counts_like_a_map(narrow, z, 2000, spread);
  }
}

// A field holds z - 1 only if it is wide enough; one too narrow would wrap to 0 at 2^b and
// carry into its neighbour. The value in a word's top field and the fields on either side of
// it (the one below in the same word, the next word's first) each count to z - 1, and only the
// value's z-th draw hits; the next trial starts from nothing.
TEST(NarrowTally, HoldsZMinusOneInAWordsTopFieldAtEachWidthsEdge) {
  for (const std::uint32_t z : {2U, 3U, 4U, 5U, 16U, 17U, 255U, 256U}) {
    const std::uint32_t top = 64 / NarrowTally::field_bits(z) - 1;
    EngineResources resources = unlimited();
    NarrowTally narrow(resources, 3 * (top + 1), 3 * z, z);
    for (int trial = 0; trial < 2; ++trial) {
      const std::string at = "z " + std::to_string(z) + " trial " + std::to_string(trial);
      for (const std::uint32_t value : {top, top - 1, top + 1}) {
        for (std::uint32_t draw = 1; draw < z; ++draw) {
          ASSERT_FALSE(narrow.add(value)) << at << " value " << value << " draw " << draw;
        }
      }
      EXPECT_TRUE(narrow.add(top)) << at;
      narrow.next_trial();
    }
  }
}

}  // namespace
}  // namespace coincidenze
