#include "simulation/core/trial_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

TEST(SettledHits, AnswersWithoutDrawingOnlyWhenTheShapeDecides) {
  struct Case {
    RunShape shape;
    std::optional<std::int32_t> hits;
  };
  const std::vector<Case> cases = {
      {{10, 365, 0, 2}, 0},
      {{10, 365, -1, 2}, 0},
      {{-3, 365, 23, 2}, 0},
      {{10, -1, 23, 0}, 0},
      {{10, 365, 23, 1}, 10},
      {{10, 365, 23, -7}, 10},
      {{10, 365, 23, 24}, 0},
      {{10, 0, 23, 23}, 10},
      {{10, -2, 3, 2}, 10},
      {{10, 365, 366, 2}, 10},
      {{10, 365, 365, 2}, std::nullopt},
      {{10, 365, 23, 2}, std::nullopt},
      {{10, kMinInt, 5, 2}, std::nullopt},
      {{10, 2147483647, 2147483647, 2}, std::nullopt},
      {{10, 365, 23, kMinInt}, 10},  // Z - 1 would overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settled_hits(c.shape), c.hits) << describe(0, c.shape);
  }
}

// The replay's first look: about the draws a hit takes, but no fewer than 65,536 (a shorter
// pass is not worth its setup) and no more than K (a look past K would count draws the trial
// does not have).
TEST(TrialPlan, FirstPrefixLiesBetweenTheLeastWorthALookAndK) {
  struct Case {
    RunShape shape;
    std::uint32_t least;
    std::uint32_t most;
  };
  const std::vector<Case> cases = {
      {{1, 365, 23, 2}, 23, 23},  // K under the least look: all K
      {{1, 2147483647, 40'000, 2}, 40'000, 40'000},
      {{1, 2147483647, 65'536, 2}, 65'536, 65'536},            // K at the least look
      {{1, 2147483647, 1'000'000, 2}, 65'536, 65'536},         // a pair in about 58,000 draws
      {{1, 2147483647, 2'000'000, 3}, 2'000'000, 2'000'000},   // a triple past K
      {{1, 2147483647, 10'000'000, 3}, 2'600'000, 2'900'000},  // a triple in about 2.7 million
  };
  for (const Case& c : cases) {
    const std::uint32_t first = make_plan(c.shape).first_look;
    EXPECT_GE(first, c.least) << describe(0, c.shape);
    EXPECT_LE(first, c.most) << describe(0, c.shape);
  }
}

}  // namespace
}  // namespace coincidenze
