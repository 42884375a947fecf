// The Wilson interval against values worked by hand, at both ends and in the middle.
#include "simulation/probability/wilson_interval.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace coincidenze {
namespace {

TEST(WilsonInterval, MatchesWorkedValues) {
  struct Row {
    std::int64_t hits;
    std::int64_t trials;
    double low;
    double high;
  };
  // z^2 = 3.841459: 0 of 10 gives [0, z^2 / (10 + z^2)]; 5 of 10 gives 0.5 -+ 0.263362.
  const std::vector<Row> rows = {{0, 10, 0, 0.2775328},
                                 {10, 10, 0.7224672, 1},
                                 {5, 10, 0.2365931, 0.7634069},
                                 {5074500, 10000000, 0.5071401, 0.5077599}};
  for (const Row& row : rows) {
    const Interval interval = wilson_interval(row.hits, row.trials);
    EXPECT_NEAR(interval.low, row.low, 1e-7) << row.hits << " / " << row.trials;
    EXPECT_NEAR(interval.high, row.high, 1e-7) << row.hits << " / " << row.trials;
  }
  // A probability of 0 or 1 lies in the interval of a run that found none or only hits.
  for (const std::int64_t trials : {1, 1000, 10000000, 2147483647}) {
    EXPECT_EQ(wilson_interval(0, trials).low, 0.0) << trials;
    EXPECT_EQ(wilson_interval(trials, trials).high, 1.0) << trials;
  }
}

}  // namespace
}  // namespace coincidenze
