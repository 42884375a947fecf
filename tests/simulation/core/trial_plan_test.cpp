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

}  // namespace
}  // namespace coincidenze
