/*
 * Checks RepeatTally against a plain count over enough trials to wrap its 8-bit stamps seven times
 * (2000 / 255).
 */
#include "simulation/tallies/repeat_tally.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

// An 8-bit stamp wraps every 255 trials.
TEST(RepeatTally, CountsEachTrialAfreshThroughEveryWrapOfItsStamps) {
  for (const ValueRangeCase c : wrapping_counter_cases()) {
    // The shared cases cover several z; this tally is tried only on pairs.
    if (c.z == 2) {
      EngineResources resources = unlimited();
      RepeatTally<std::uint8_t> repeat(resources, c.values, 40, c.z);
      expect_counts_like_a_map(repeat, c.z, 2000, below(c.values));
    }
  }
}

}  // namespace
}  // namespace coincidenze
