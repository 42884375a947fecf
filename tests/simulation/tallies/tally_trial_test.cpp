#include "simulation/tallies/tally_trial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coincidenze {
namespace {

// The draws a trial of `plan` takes until some value occurs z times, averaged over `trials`
// trials from consecutive start states.
double mean_draws_to_hit(const TrialPlan& plan, std::uint32_t trials) {
  std::vector<std::uint32_t> counts(plan.values);
  std::vector<std::uint32_t> drawn;
  double total = 0;
  for (std::uint64_t state = 1; state <= trials; ++state) {
    bool hit = false;
    for_each_draw(state * 0x9E37'79B9'7F4A'7C15, plan, plan.k, [&](std::uint32_t draw) {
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
