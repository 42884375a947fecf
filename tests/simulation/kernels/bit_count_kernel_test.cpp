#include "simulation/kernels/portable/bit_count_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/trial_plan.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The kernel takes every K and every Z: only the two values bound it.
TEST(BitCountKernel, FitsTwoValuesAndNothingElse) {
  struct Case {
    RunShape shape;
    bool fits;
  };
  const std::vector<Case> cases = {
      {{1, 2, 2, 2}, true},
      {{1, -2, 4, 3}, true},
      {{1, 2, 2147483647, (1 << 30) + 1}, true},  // the most draws of any shape
      {{1, 3, 3, 2}, false},
      {{1, -3, 3, 2}, false},
      {{1, 4, 5, 3}, false},
      {{1, kMinInt, 3, 2}, false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(settled_hits(c.shape)) << describe(0, c.shape);
    EXPECT_EQ(BitCountKernel::fits(make_plan(c.shape)), c.fits) << describe(0, c.shape);
  }
}

// Every K up to 40 (rounds of eight draws, whole and partial, the last of one draw) with every Z
// that leaves the count open, and long trials with an odd last round: against the sorting loop.
TEST(BitCountKernel, MatchesTheSortingLoopAcrossItsRounds) {
  std::vector<RunShape> shapes;
  for (const std::int32_t n : {2, -2}) {
    for (std::int32_t k = 1; k <= 40; ++k) {
      for (std::int32_t z = 2; z <= k; ++z) {
        shapes.push_back({300, n, k, z});
      }
    }
    for (const std::int32_t k : {1000, 1001, 100'001}) {
      for (const std::int32_t z : {k / 2 + 1, k / 2 + 20, k / 2 + 100, k}) {
        shapes.push_back({k > 2000 ? 12 : 100, n, k, z});
      }
    }
  }
  for (const RunShape& shape : shapes) {
    if (settled_hits(shape)) {
      continue;  // never planned: more than 2(Z-1) draws hold Z equal ones
    }
    const auto seed = static_cast<std::uint32_t>(shape.k * 64 + shape.z);
    const BitCountKernel kernel(make_plan(shape));
    ASSERT_EQ(kernel.count_trials(seed, static_cast<std::uint64_t>(shape.trials)),
              hits_by_sorting(seed, shape))
        << describe(seed, shape);
  }
}

// The draws of the trial that starts from `state` among two values, 0 or 1, as the sorting loop
// draws them.
std::vector<std::uint32_t> two_value_draws(std::uint64_t state, std::int32_t k) {
  std::vector<std::uint32_t> draws;
  for (std::int32_t draw = 0; draw < k; ++draw) {
    state = step_state(state);
    draws.push_back(static_cast<std::uint32_t>(output_of(state)) % 2);
  }
  return draws;
}

// A trial pinned at the check after `rounds` rounds of eight draws: there `winner` (0 or 1) has
// come up `at_check` times, and it reaches Z before the trial ends, the other value never.
struct DecidedLate {
  const char* pins;
  std::int32_t k;
  std::int32_t z;
  std::uint32_t winner;
  std::int32_t rounds;
  std::int32_t at_check;
};

bool matches(const DecidedLate& c, const std::vector<std::uint32_t>& draws) {
  std::int32_t winners = 0;
  for (std::int32_t draw = 0; draw < c.k; ++draw) {
    if (draw == 8 * c.rounds && winners != c.at_check) {
      return false;
    }
    winners += draws[static_cast<std::size_t>(draw)] == c.winner ? 1 : 0;
  }
  return winners >= c.z && c.k - winners < c.z;
}

// A trial stops once its result is decided: at a check where one value has reached Z, or where
// neither can any more in the draws left. Each case is a trial that hits although, at a check
// before its end, one value was out of reach and the other barely in it: an exit taken one draw
// too soon, or once either value (rather than both) is out of reach, would count it as a miss.
TEST(BitCountKernel, StopsATrialOnlyOnceItsResultIsDecided) {
  const std::vector<DecidedLate> cases = {
      {"zeros out of reach, ones reach Z on the last draw", 9, 6, 1, 1, 5},
      {"ones out of reach, zeros reach Z on the last draw", 9, 6, 0, 1, 5},
      {"zeros out of reach, ones still in reach", 24, 13, 1, 2, 12},
      {"ones out of reach, zeros still in reach", 24, 13, 0, 2, 12},
  };
  for (const DecidedLate& c : cases) {
    SCOPED_TRACE(c.pins);
    std::uint32_t seed = 0;
    while (!matches(c, two_value_draws(seed, c.k))) {
      ASSERT_LT(++seed, 1U << 24) << "no such trial";
    }
    const RunShape shape{1, 2, c.k, c.z};
    ASSERT_EQ(hits_by_sorting(seed, shape), 1) << describe(seed, shape);
    EXPECT_EQ(BitCountKernel(make_plan(shape)).count_trials(seed, 1), 1) << describe(seed, shape);
  }
}

}  // namespace
}  // namespace coincidenze
