/*
 * Checks two steps on the first draws of a trial: sorted_longest_run sorts them in place and
 * returns the length of the longest run of equal values, and prefix_verdict turns such a length
 * into a hit, a miss or no answer yet. Each row of one table goes through both, once as unsigned
 * and once as signed 32-bit values.
 */
#include "simulation/core/sorted_prefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace coincidenze {
namespace {

struct Case {
  const char* name;
  std::vector<std::uint32_t> prefix;
  std::uint32_t k;
  std::uint32_t z;
  std::uint32_t longest;  // counted up to z
  // True once z equal draws are found, false when the draws left cannot bring the run to z, empty
  // otherwise. A run of 2 among 4 draws with z = 4 needs 2 more: k = 6 leaves it open, k = 5
  // settles it as a miss.
  std::optional<bool> verdict;
};

// Each prefix is followed by a copy of its largest value, which sorts next to the prefix's last
// entry: a run that read one entry past the prefix would count it.
template <typename Value>
void expect_as_the_table_says(const Case& c, std::uint32_t values) {
  const auto length = static_cast<std::uint32_t>(c.prefix.size());
  // Needs a prefix that is not empty, since the result of max_element is read at once.
  const Value guard = static_cast<Value>(*std::max_element(c.prefix.begin(), c.prefix.end()));
  std::vector<Value> draws(c.prefix.begin(), c.prefix.end());
  draws.push_back(guard);
  const TrialPlan plan =
      make_plan({1, static_cast<std::int32_t>(values), static_cast<std::int32_t>(c.k),
                 static_cast<std::int32_t>(c.z)});

  EXPECT_EQ(sorted_longest_run(draws.data(), length, c.z), c.longest) << c.name;
  EXPECT_TRUE(std::is_sorted(draws.begin(), draws.begin() + length)) << c.name;
  EXPECT_EQ(draws.back(), guard) << c.name;
  // Takes the run from the table, not the one computed above, so that each function is checked on
  // its own.
  EXPECT_EQ(prefix_verdict(c.longest, length, plan), c.verdict) << c.name;
}

TEST(SortedPrefix, FindsTheLongestRunAndWhatItSettles) {
  const std::vector<Case> cases = {
      {"no repeats, draws left", {5, 1, 4, 2, 3}, 10, 2, 1, std::nullopt},
      {"no repeats, the whole trial", {3, 1, 2}, 3, 2, 1, false},
      {"a single draw", {6}, 4, 2, 1, std::nullopt},
      {"all equal, counted up to z", {7, 7, 7, 7, 7}, 9, 3, 3, true},
      {"all equal, the whole trial", {7, 7, 7}, 3, 3, 3, true},
      {"z equal at the sorted end", {9, 1, 9, 3, 9}, 8, 3, 3, true},
      {"z equal at the sorted start", {4, 8, 0, 0}, 4, 2, 2, true},
      {"z-1 equal, the draws left just reach z", {2, 9, 2, 5}, 6, 4, 2, std::nullopt},
      {"z-1 equal, one draw too few left", {2, 9, 2, 5}, 5, 4, 2, false},
      {"z-1 equal, the whole trial", {4, 4, 1}, 3, 3, 2, false},
      {"z-1 equal at the end, the next entry equal", {1, 8, 3, 8}, 8, 3, 2, std::nullopt},
      {"two runs, the longer first", {5, 5, 5, 6, 6}, 7, 4, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    expect_as_the_table_says<std::uint32_t>(c, 1000);
    expect_as_the_table_says<std::int32_t>(c, 1000);
  }
}

}  // namespace
}  // namespace coincidenze
