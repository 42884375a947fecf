#include "simulation/tallies/seen_bits_tally.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "support/resources.h"
#include "support/tally_checks.h"

namespace coincidenze {
namespace {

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

}  // namespace
}  // namespace coincidenze
