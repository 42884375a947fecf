/*
 * Checks DirectTally against a plain count with 8-bit counters, which 2000 trials are enough to
 * wrap, and then with its default counters at a z no trial can reach.
 */
#include "simulation/tallies/direct_tally.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

TEST(DirectTally, CountsEachTrialAfreshThroughEveryWrapOfItsCounters) {
  for (const ValueRangeCase c : wrapping_counter_cases()) {
    EngineResources resources = unlimited();
    DirectTally<std::uint8_t> direct(resources, c.values, 40, c.z);
    expect_counts_like_a_map(direct, c.z, 2000, below(c.values));
  }
}

TEST(DirectTally, ThirtyTwoBitBaseStartsAgainEveryThirdTrialForHugeZ) {
  EngineResources resources = unlimited();
  // Four times 2^30 is 2^32, just past 32 bits.
  DirectTally<> direct(resources, 5, 8, std::uint32_t{1} << 30);
  expect_no_hit_while_the_base_for_a_huge_z_wraps(direct);
}

}  // namespace
}  // namespace coincidenze
