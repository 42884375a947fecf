// The two exact recurrences: each against whole-number counts, against each other where both
// apply, and the test that settles 1 - P as negligible against exact values on both sides of it.
#include "simulation/probability/bounded_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/counted_probability.h"

namespace coincidenze {
namespace {

TEST(BoundedCounts, BothRecurrencesGiveTheCountedCurve) {
  struct Shape {
    std::int64_t n;
    int k_max;
    int z;
  };
  for (const Shape s : {Shape{13, 14, 3}, Shape{30, 24, 4}, Shape{1000, 12, 5}}) {
    const std::vector<double> by_draws = probabilities_by_draws(s.n, s.k_max, s.z);
    const std::vector<double> by_values = probabilities_by_values(s.n, s.k_max, s.z);
    for (int k = 0; k <= s.k_max; ++k) {
      const long double counted = counted_probability(s.n, k, s.z);
      const auto at = static_cast<std::size_t>(k);
      const auto exact = static_cast<double>(counted);
      EXPECT_NEAR(by_draws[at], exact, 1e-13 * exact) << s.n << " " << k << " " << s.z;
      EXPECT_NEAR(by_values[at], exact, 1e-13 * exact) << s.n << " " << k << " " << s.z;
    }
  }
}

TEST(BoundedCounts, RecurrencesAgreeUpToNPlusOneDraws) {
  for (const int z : {3, 4, 7}) {
    const std::vector<double> by_draws = probabilities_by_draws(365, 366, z);
    const std::vector<double> by_values = probabilities_by_values(365, 366, z);
    for (std::size_t k = 0; k < by_draws.size(); ++k) {
      EXPECT_NEAR(by_draws[k], by_values[k], 1e-12 * by_draws[k]) << k << " " << z;
    }
  }
}

// The bound behind the test is one-sided: it may miss a P that is 1 in double precision, never
// settle one that is not.
TEST(BoundedCounts, NegligibleComplementOnlyWherePIsOneInDoublePrecision) {
  struct Shape {
    std::int64_t n;
    std::int64_t k;
    std::int64_t z;
  };
  for (const Shape s : {Shape{365, 600, 3}, Shape{365, 1200, 4}, Shape{50, 1000, 12},
                        Shape{365, 300, 3}, Shape{50, 300, 12}, Shape{2, 2000, 1005}}) {
    const double exact = probabilities_by_values(s.n, s.k, s.z).back();
    // The recurrence's own rounding leaves a value of 1 within a few units in the last place.
    if (complement_is_negligible(s.n, s.k, s.z)) {
      EXPECT_GT(exact, 1 - 1e-15) << s.n << " " << s.k << " " << s.z;
    }
  }
  EXPECT_TRUE(complement_is_negligible(365, 600, 3));
  EXPECT_TRUE(complement_is_negligible(365, 1200, 4));
  EXPECT_FALSE(complement_is_negligible(365, 300, 3));
  EXPECT_FALSE(complement_is_negligible(50, 300, 12));
}

}  // namespace
}  // namespace coincidenze
