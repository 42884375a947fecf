#include "simulation/core/shape_estimates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "simulation/arithmetic/fibonacci_hash.h"
#include "simulation/core/trial_plan.h"
#include "support/exact_probability.h"

namespace coincidenze {
namespace {

// The mean draws to a hit, exactly: the sum over d >= 0 of the chance that the first d draws
// hold no value z times. Pairs by the birthday product, any z from the exact probabilities
// (every (z-1) N + 1 draws hit).
double exact_mean_draws_to_hit(int n, int z) {
  if (z == 2) {
    double mean = 0;
    double none = 1;
    for (int draws = 0; none > 1e-18; ++draws) {
      mean += none;
      none *= 1.0 - static_cast<double>(draws) / n;
    }
    return mean;
  }
  const std::vector<double> none = no_hit_probabilities(n, (z - 1) * n, z);
  return std::accumulate(none.begin(), none.end(), 0.0);
}

TEST(ExactMeanDrawsToHit, AgreesWithPublishedValues) {
  EXPECT_NEAR(exact_mean_draws_to_hit(365, 2), 24.6166, 1e-4);  // the birthday problem
  EXPECT_NEAR(exact_mean_draws_to_hit(365, 3), 88.7389, 1e-4);  // three on one birthday
}

// The estimate is the leading term of the mean's expansion in N: it leaves out positive terms of
// lower order, so it falls short of the mean, by less as N grows (for pairs by about
// 2 / (3 sqrt(pi N / 2))). Each case allows a little over the shortfall there.
TEST(ExpectedDrawsToHit, FallsShortOfTheExactMeanByLessAsTheValuesGrow) {
  struct Case {
    int n;
    int z;
    double shortfall;  // the most it may lack, relative to the mean
  };
  const std::vector<Case> cases = {
      {365, 2, 0.03}, {1'000'000, 2, 6e-4}, {2147483647, 2, 2e-5},
      {100, 3, 0.11}, {365, 3, 0.07},       {365, 4, 0.11},
  };
  for (const Case& c : cases) {
    const double mean = exact_mean_draws_to_hit(c.n, c.z);
    const double estimate =
        expected_draws_to_hit(static_cast<std::uint32_t>(c.n), static_cast<std::uint32_t>(c.z));
    const std::string at = "N " + std::to_string(c.n) + " Z " + std::to_string(c.z) +
                           ": estimate " + std::to_string(estimate) + ", mean " +
                           std::to_string(mean);
    EXPECT_LE(estimate, mean) << at;
    EXPECT_GE(estimate, (1 - c.shortfall) * mean) << at;
  }
}

// The draws a trial of `plan` takes until some value occurs z times, averaged over `trials`
// trials from consecutive start states.
double mean_draws_to_hit(const TrialPlan& plan, std::uint32_t trials) {
  std::vector<std::uint32_t> counts(plan.values);
  std::vector<std::uint32_t> drawn;
  double total = 0;
  for (std::uint64_t state = 1; state <= trials; ++state) {
    bool hit = false;
    for_each_draw(state * kFibonacciMultiplier, plan, plan.k, [&](std::uint32_t draw) {
      if (!hit) {
        drawn.push_back(draw);
        hit = ++counts[draw] == plan.z;
      }
    });
    total += static_cast<double>(drawn.size());
    for (const std::uint32_t draw : drawn) {
      counts[draw] = 0;
    }
    drawn.clear();
  }
  return total / trials;
}

// The estimate decides whether a tally's trials are drawn a block at a time and how large the
// first block is; it must stay near the real mean both where the birthday bound holds (many
// values) and where every count climbs at once (few values, a large z).
TEST(ExpectedTallyDraws, StaysNearTheMeanDrawsToAHit) {
  struct Case {
    std::int32_t n;
    std::int32_t z;
    std::int32_t k;  // (z-1)N+1, where every trial hits, or far beyond the mean
  };
  const std::vector<Case> cases = {{365, 2, 366},         {1'000'000, 2, 20'000}, {365, 3, 731},
                                   {100'000, 4, 100'000}, {3, 156, 466},          {2, 600, 1199},
                                   {4, 1000, 3997},       {16, 40, 625}};
  for (const Case& c : cases) {
    const TrialPlan plan = make_plan({1, c.n, c.k, c.z});
    const double mean = mean_draws_to_hit(plan, 300);
    const double estimate = expected_tally_draws(plan);
    const std::string at = "N " + std::to_string(c.n) + " Z " + std::to_string(c.z) +
                           ": estimate " + std::to_string(estimate) + ", mean " +
                           std::to_string(mean);
    EXPECT_GT(estimate, 0.75 * mean) << at;
    EXPECT_LT(estimate, 1.33 * mean) << at;
  }
}

}  // namespace
}  // namespace coincidenze
